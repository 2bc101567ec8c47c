// Field buffers: typed fields by identifier and occurrence, the counterpart of the
// monitor's FML32 buffers. Every field this system uses is a string field (type 5).
//
// A buffer is created with an allocated size. The size a buffer uses is computed by
// usedSize(); an add that would pass the allocated size fails with Error::NoSpace and
// leaves the buffer unchanged. Growing is explicit (setAllocated / tprealloc).
//
// Values of one field are kept in one arena with an offsets table, so reading
// occurrence r of field f costs a lookup of the field (fields are few) and an index.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fml {

using FLDID32 = std::uint32_t;
using FLDOCC32 = std::int32_t;
using FLDLEN32 = std::uint32_t;

constexpr int kTypeShift = 25;
constexpr int FLD_STRING = 5;
constexpr FLDID32 kMaxFieldNumber = (1u << kTypeShift) - 1;
constexpr FLDID32 BADFLDID = 0;

constexpr FLDID32 Fmkfldid32(int type, FLDID32 number) {
    return (static_cast<FLDID32>(type) << kTypeShift) + number;
}
constexpr int Fldtype32(FLDID32 id) { return static_cast<int>(id >> kTypeShift); }
constexpr FLDID32 Fldno32(FLDID32 id) { return id & kMaxFieldNumber; }

// Error codes, in the order and with the meaning of the field-buffer library's own.
enum class Error : int {
    None = 0,
    Alignment = 1,      // not a field buffer / misaligned
    NotBuffer = 2,      // null or not a buffer
    NoSpace = 3,        // allocated size exceeded
    NoSuchOccurrence = 4,  // field or occurrence not present
    BadField = 5,       // bad field identifier
    TypeError = 6,      // field of an unsupported type
    Unix = 7,
    BadName = 8,
    Malloc = 9,
    Syntax = 10,
    Corrupt = 11,       // decode found an inconsistent encoding
    Invalid = 14,       // invalid argument
};

const char* errorText(Error e);

// The last error of the calling thread, as Ferror32 reports it.
Error lastError();
void setLastError(Error e);

class Buffer {
public:
    // Bytes a buffer uses before any field is added.
    static constexpr std::size_t kHeaderSize = 16;
    // Bytes one occurrence uses besides its text: identifier, length, terminating zero,
    // rounded up to a multiple of 4 together with the text.
    static std::size_t occurrenceSize(std::size_t valueLength) {
        return (8 + valueLength + 1 + 3) & ~std::size_t(3);
    }

    explicit Buffer(std::size_t allocated = 1024) : allocated_(allocated) {}

    std::size_t allocated() const { return allocated_; }
    // Explicit growth (or shrinking, when what is held still fits).
    bool setAllocated(std::size_t size);
    std::size_t usedSize() const { return used_; }
    std::size_t unusedSize() const { return used_ >= allocated_ ? 0 : allocated_ - used_; }

    // Removes every field; the allocated size stays.
    void clear();

    // Appends an occurrence. False with lastError() set when the identifier is bad or the
    // value does not fit the allocated size; the buffer is then unchanged.
    bool add(FLDID32 id, std::string_view value);
    // Appends without checking the allocated size (the sender's reply side, whose
    // receiver grows its buffer to fit).
    bool addUnbounded(FLDID32 id, std::string_view value);
    // Appends many occurrences at once: values laid one after the other in data, ends[i]
    // the end offset of value i (ascending). Unbounded, as addUnbounded. False for a bad
    // identifier or inconsistent offsets; the buffer is then unchanged.
    bool appendOccurrences(FLDID32 id, std::string&& data, std::vector<std::uint32_t>&& ends);
    // Appends every occurrence of other after the occurrences already held, field by field.
    void append(Buffer&& other);
    // Changes an occurrence, adding it when it is the next one.
    bool change(FLDID32 id, FLDOCC32 occ, std::string_view value);
    // Occurrence occ of field id, or nullopt (lastError NoSuchOccurrence or BadField).
    std::optional<std::string_view> get(FLDID32 id, FLDOCC32 occ) const;
    // Direct access for readers that walk many rows: the slot of a field (stable until a
    // field is added or removed), and occurrence occ in a slot (nullopt past the end).
    std::optional<std::size_t> slotOf(FLDID32 id) const;
    std::optional<std::string_view> getAt(std::size_t slot, FLDOCC32 occ) const {
        if (slot >= fields_.size() || occ < 0 || std::size_t(occ) >= fields_[slot].ends.size()) return std::nullopt;
        return fields_[slot].at(std::size_t(occ));
    }
    // Number of occurrences of the field (0 when absent).
    FLDOCC32 occurrences(FLDID32 id) const;
    // Deletes one occurrence; the later ones move down by one.
    bool erase(FLDID32 id, FLDOCC32 occ);
    // Deletes every occurrence of a field.
    bool eraseAll(FLDID32 id);

    // Field identifiers present, ascending.
    std::vector<FLDID32> fieldIds() const;
    std::size_t fieldCount() const { return fields_.size(); }

    // Compact binary form; decode validates everything and never reads out of range.
    void encodeTo(std::string& out) const;
    std::string encode() const {
        std::string s;
        encodeTo(s);
        return s;
    }
    // Replaces the content with the decoded bytes. On failure the buffer is unchanged and
    // lastError() is Corrupt. The allocated size becomes at least the used size.
    bool decode(std::string_view bytes);
    // Encoded size, without encoding.
    std::size_t encodedSize() const;

    friend bool operator==(const Buffer& a, const Buffer& b);

private:
    struct Field {
        FLDID32 id;
        std::string data;                 // values one after the other
        std::vector<std::uint32_t> ends;  // end offset of each occurrence in data
        std::string_view at(std::size_t i) const {
            const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
            return std::string_view(data).substr(begin, ends[i] - begin);
        }
    };
    Field* find(FLDID32 id);
    const Field* find(FLDID32 id) const;
    Field& findOrInsert(FLDID32 id);
    static bool validId(FLDID32 id);
    bool append(FLDID32 id, std::string_view value, bool bounded);

    std::size_t allocated_;
    std::size_t used_ = kHeaderSize;
    std::vector<Field> fields_;  // sorted by id
    mutable std::size_t lastFound_ = 0;
};

// The classic call forms. Results: 1 on success, -1 on failure (Ferror32 tells why),
// Foccur32 the count or -1.
using FBFR32 = Buffer;
Error Ferror32();
const char* Fstrerror32(Error e);
long Fsizeof32(const FBFR32* fbfr);
long Fused32(const FBFR32* fbfr);
int Finit32(FBFR32* fbfr, FLDLEN32 size);
int Fadd32(FBFR32* fbfr, FLDID32 id, std::string_view value);
// Copies occurrence occ into buf (at most *len bytes including the terminating zero);
// *len receives the length copied. Fails with NoSpace when buf is too small.
int Fget32(const FBFR32* fbfr, FLDID32 id, FLDOCC32 occ, char* buf, FLDLEN32* len);
// Convenience: the whole value as a string.
int Fget32(const FBFR32* fbfr, FLDID32 id, FLDOCC32 occ, std::string& out);
FLDOCC32 Foccur32(const FBFR32* fbfr, FLDID32 id);
int Fdel32(FBFR32* fbfr, FLDID32 id, FLDOCC32 occ);
int Fchg32(FBFR32* fbfr, FLDID32 id, FLDOCC32 occ, std::string_view value);

}  // namespace fml
