/*
 * Implements the field buffer as a vector of fields sorted by identifier. Each field keeps all its
 * occurrences' bytes in one string, plus cumulative end offsets. used_ is a notional size, the
 * header plus occurrenceSize per occurrence; bounded adds and changes check it against allocated_.
 * Every failure sets a thread-local error that Ferror32 reads back, and success never clears it.
 * encodeTo and decode convert to and from the little-endian "ZF32" wire form. The classic F*32
 * functions wrap the methods, returning 1 or -1 and reporting a null buffer as NotBuffer.
 */
#include "fml32.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fml {

namespace {

// Per thread, so a failure on one thread does not overwrite the error another thread is about to
// read.
thread_local Error g_lastError = Error::None;

constexpr char kMagic[4] = {'Z', 'F', '3', '2'};
constexpr std::uint32_t kMaxValue = std::numeric_limits<std::uint32_t>::max();

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void putU32(std::string& out, std::uint32_t v) {
    char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.append(b, 4);
}

// Bounds-checked cursor over the input. A failed read leaves the position unchanged.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    bool u32(std::uint32_t& v) {
        // pos_ never exceeds s_.size(), so the subtraction cannot wrap; comparing this way also
        // avoids overflowing pos_ + n.
        if (s_.size() - pos_ < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(s_.data() + pos_);
        v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
            (std::uint32_t(p[3]) << 24);
        pos_ += 4;
        return true;
    }
    bool bytes(std::size_t n, std::string_view& out) {
        if (s_.size() - pos_ < n) return false;
        out = s_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    std::size_t remaining() const { return s_.size() - pos_; }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

const char* errorText(Error e) {
    switch (e) {
    case Error::None: return "no error";
    case Error::Alignment: return "buffer not aligned";
    case Error::NotBuffer: return "not a field buffer";
    case Error::NoSpace: return "no space in field buffer";
    case Error::NoSuchOccurrence: return "field occurrence not present";
    case Error::BadField: return "bad field identifier";
    case Error::TypeError: return "field of an unsupported type";
    case Error::Unix: return "operating system error";
    case Error::BadName: return "unknown field name";
    case Error::Malloc: return "memory allocation failed";
    case Error::Syntax: return "syntax error";
    case Error::Corrupt: return "corrupt field buffer encoding";
    case Error::Invalid: return "invalid argument";
    }
    return "unknown field buffer error";
}

Error lastError() { return g_lastError; }
void setLastError(Error e) { g_lastError = e; }

bool Buffer::validId(FLDID32 id) {
    return Fldno32(id) != 0 && Fldtype32(id) == FLD_STRING;
}

Buffer::Field* Buffer::find(FLDID32 id) {
    return const_cast<Field*>(static_cast<const Buffer*>(this)->find(id));
}

// lastFound_ is only a hint: its id is rechecked, so a stale index after an insert merely costs a
// binary search. Otherwise fields_ must stay sorted by id for lower_bound to work.
const Buffer::Field* Buffer::find(FLDID32 id) const {
    // Readers tend to ask for the same field many times in a row.
    if (lastFound_ < fields_.size() && fields_[lastFound_].id == id) return &fields_[lastFound_];
    auto it = std::lower_bound(fields_.begin(), fields_.end(), id,
                               [](const Field& f, FLDID32 v) { return f.id < v; });
    if (it == fields_.end() || it->id != id) return nullptr;
    lastFound_ = std::size_t(it - fields_.begin());
    return &*it;
}

// Inserting at the lower_bound position keeps fields_ sorted. The new field starts with no
// occurrences, and callers fill it at once.
Buffer::Field& Buffer::findOrInsert(FLDID32 id) {
    if (Field* f = find(id)) return *f;
    auto it = std::lower_bound(fields_.begin(), fields_.end(), id,
                               [](const Field& f, FLDID32 v) { return f.id < v; });
    it = fields_.insert(it, Field{id, {}, {}});
    lastFound_ = std::size_t(it - fields_.begin());
    return *it;
}

// Allocation may grow freely but never drop below the current used size.
bool Buffer::setAllocated(std::size_t size) {
    if (size < used_) {
        setLastError(Error::NoSpace);
        return false;
    }
    allocated_ = size;
    return true;
}

// allocated_ is kept, and used_ returns to the empty-buffer header size.
void Buffer::clear() {
    fields_.clear();
    used_ = kHeaderSize;
    lastFound_ = 0;
}

// Only a bounded append is checked against allocated_. The kMaxValue check keeps the uint32
// offsets valid. For example, appending "abc" to a field holding "xy" with ends {2} gives "xyabc"
// with ends {2,5}.
bool Buffer::append(FLDID32 id, std::string_view value, bool bounded) {
    if (!validId(id)) {
        setLastError(Error::BadField);
        return false;
    }
    const std::size_t need = occurrenceSize(value.size());
    if (bounded && used_ + need > allocated_) {
        setLastError(Error::NoSpace);
        return false;
    }
    Field& f = findOrInsert(id);
    if (f.data.size() + value.size() > kMaxValue) {
        setLastError(Error::NoSpace);
        return false;
    }
    f.data.append(value);
    f.ends.push_back(static_cast<std::uint32_t>(f.data.size()));
    used_ += need;
    return true;
}

// Every end is validated before anything changes, so rejected input leaves the buffer untouched.
// The ends must be non-decreasing, and the last one must equal data.size(). No allocation check is
// made. For example, existing "ab" {2} plus incoming "cde" {1,3} gives "abcde" {2,3,5}.
bool Buffer::appendOccurrences(FLDID32 id, std::string&& data, std::vector<std::uint32_t>&& ends) {
    if (!validId(id)) {
        setLastError(Error::BadField);
        return false;
    }
    std::uint32_t prev = 0;
    std::size_t need = 0;
    for (std::uint32_t e : ends) {
        if (e < prev || e > data.size()) {
            setLastError(Error::Invalid);
            return false;
        }
        need += occurrenceSize(e - prev);
        prev = e;
    }
    // An empty ends list is a successful no-op, and no empty field is created.
    if (ends.empty()) return true;
    if (prev != data.size()) {
        setLastError(Error::Invalid);
        return false;
    }
    Field& f = findOrInsert(id);
    if (f.ends.empty()) {
        f.data = std::move(data);
        f.ends = std::move(ends);
    } else {
        if (f.data.size() + data.size() > kMaxValue) {
            setLastError(Error::NoSpace);
            return false;
        }
        const auto base = static_cast<std::uint32_t>(f.data.size());
        f.data += data;
        f.ends.reserve(f.ends.size() + ends.size());
        for (std::uint32_t e : ends) f.ends.push_back(base + e);
    }
    used_ += need;
    return true;
}

// If this buffer has no fields, it takes other's fields and used_ wholesale, so the header is
// counted once. Otherwise each field is merged by appendOccurrences. In both cases other is left
// empty afterwards.
void Buffer::append(Buffer&& other) {
    if (fields_.empty()) {
        fields_ = std::move(other.fields_);
        used_ = other.used_;
        allocated_ = std::max(allocated_, used_);
    } else {
        for (Field& f : other.fields_) appendOccurrences(f.id, std::move(f.data), std::move(f.ends));
    }
    allocated_ = std::max(allocated_, used_);
    other.clear();
    lastFound_ = 0;
}

bool Buffer::add(FLDID32 id, std::string_view value) { return append(id, value, true); }
bool Buffer::addUnbounded(FLDID32 id, std::string_view value) { return append(id, value, false); }

// An occurrence index equal to the current count appends through the bounded add. Otherwise the
// bytes are replaced in place and later ends shift by the size difference. For example, "abcde"
// {2,5} with occurrence 0 set to "x" becomes "xcde" {1,4}. Only growth is checked against
// allocated_.
bool Buffer::change(FLDID32 id, FLDOCC32 occ, std::string_view value) {
    if (!validId(id)) {
        setLastError(Error::BadField);
        return false;
    }
    const FLDOCC32 n = occurrences(id);
    if (occ < 0 || occ > n) {
        setLastError(Error::NoSuchOccurrence);
        return false;
    }
    if (occ == n) return add(id, value);
    Field& f = *find(id);
    const std::string_view old = f.at(std::size_t(occ));
    const std::size_t oldSize = occurrenceSize(old.size());
    const std::size_t newSize = occurrenceSize(value.size());
    if (newSize > oldSize && used_ + (newSize - oldSize) > allocated_) {
        setLastError(Error::NoSpace);
        return false;
    }
    const std::uint32_t begin = occ == 0 ? 0 : f.ends[std::size_t(occ) - 1];
    const std::size_t oldLen = old.size();
    f.data.replace(begin, oldLen, value);
    const std::int64_t delta = std::int64_t(value.size()) - std::int64_t(oldLen);
    for (std::size_t i = std::size_t(occ); i < f.ends.size(); ++i)
        f.ends[i] = static_cast<std::uint32_t>(std::int64_t(f.ends[i]) + delta);
    used_ = used_ - oldSize + newSize;
    return true;
}

// The view points into the field's string, so any later change to that field can invalidate it.
std::optional<std::string_view> Buffer::get(FLDID32 id, FLDOCC32 occ) const {
    if (!validId(id)) {
        setLastError(Error::BadField);
        return std::nullopt;
    }
    const Field* f = find(id);
    if (!f || occ < 0 || std::size_t(occ) >= f->ends.size()) {
        setLastError(Error::NoSuchOccurrence);
        return std::nullopt;
    }
    return f->at(std::size_t(occ));
}

// This slot index shifts whenever a field with a smaller identifier is inserted or erased.
std::optional<std::size_t> Buffer::slotOf(FLDID32 id) const {
    const Field* f = find(id);
    if (!f) return std::nullopt;
    return static_cast<std::size_t>(f - fields_.data());
}

// Returns 0 for an absent or invalid identifier, without setting an error.
FLDOCC32 Buffer::occurrences(FLDID32 id) const {
    const Field* f = find(id);
    return f ? static_cast<FLDOCC32>(f->ends.size()) : 0;
}

// Removes the occurrence's bytes and lowers each later end by their length. A field whose last
// occurrence goes is removed, so no field is ever left empty, which decode also requires.
bool Buffer::erase(FLDID32 id, FLDOCC32 occ) {
    Field* f = validId(id) ? find(id) : nullptr;
    if (!f || occ < 0 || std::size_t(occ) >= f->ends.size()) {
        setLastError(validId(id) ? Error::NoSuchOccurrence : Error::BadField);
        return false;
    }
    const std::size_t i = std::size_t(occ);
    const std::uint32_t begin = i == 0 ? 0 : f->ends[i - 1];
    const std::uint32_t len = f->ends[i] - begin;
    f->data.erase(begin, len);
    f->ends.erase(f->ends.begin() + std::ptrdiff_t(i));
    for (std::size_t k = i; k < f->ends.size(); ++k) f->ends[k] -= len;
    used_ -= occurrenceSize(len);
    if (f->ends.empty()) {
        fields_.erase(fields_.begin() + (f - fields_.data()));
        lastFound_ = 0;
    }
    return true;
}

bool Buffer::eraseAll(FLDID32 id) {
    Field* f = validId(id) ? find(id) : nullptr;
    if (!f) {
        setLastError(validId(id) ? Error::NoSuchOccurrence : Error::BadField);
        return false;
    }
    // This must run before the field is erased, because f points into fields_.
    for (std::size_t i = 0; i < f->ends.size(); ++i) used_ -= occurrenceSize(f->at(i).size());
    fields_.erase(fields_.begin() + (f - fields_.data()));
    lastFound_ = 0;
    return true;
}

std::vector<FLDID32> Buffer::fieldIds() const {
    std::vector<FLDID32> ids;
    ids.reserve(fields_.size());
    for (const Field& f : fields_) ids.push_back(f.id);
    return ids;
}

// Layout: "ZF32", u32 field count, then per field (ascending identifiers): u32 identifier,
// u32 occurrence count, the u32 length of each occurrence, then the bytes of all occurrences
// one after the other. Little-endian. A field's values travel as one block, so encoding and
// decoding copy each field's bytes at once.
std::size_t Buffer::encodedSize() const {
    // The 8 bytes are magic plus field count. Each field adds its id and count, a 4-byte length
    // per occurrence, and its data.
    std::size_t n = 8;
    for (const Field& f : fields_) n += 8 + 4 * f.ends.size() + f.data.size();
    return n;
}

// Appends to out without clearing it. Lengths are recovered as differences of the ends: "abcde"
// {2,5} is written as count 2, lengths 2 and 3, then "abcde".
void Buffer::encodeTo(std::string& out) const {
    out.reserve(out.size() + encodedSize());
    out.append(kMagic, 4);
    putU32(out, static_cast<std::uint32_t>(fields_.size()));
    for (const Field& f : fields_) {
        putU32(out, f.id);
        putU32(out, static_cast<std::uint32_t>(f.ends.size()));
        std::uint32_t begin = 0;
        for (std::uint32_t end : f.ends) {
            putU32(out, end - begin);
            begin = end;
        }
        out += f.data;
    }
}

// Builds into a local vector and commits only at the end, so a corrupt input leaves the buffer as
// it was. Since each field needs at least 8 bytes, count is bounded by remaining/8 before
// reserving. Identifiers must strictly increase, which keeps the sorted order find relies on.
// Zero-occurrence fields are rejected. Lengths are summed in 64 bits so that a total beyond
// kMaxValue is caught. Trailing bytes fail, and allocated_ only ever grows.
bool Buffer::decode(std::string_view bytes) {
    Reader r(bytes);
    std::string_view magic;
    std::uint32_t count = 0;
    if (!r.bytes(4, magic) || std::memcmp(magic.data(), kMagic, 4) != 0 || !r.u32(count) ||
        count > r.remaining() / 8) {
        setLastError(Error::Corrupt);
        return false;
    }
    std::vector<Field> fields;
    fields.reserve(count);
    std::size_t used = kHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t id = 0, occ = 0;
        if (!r.u32(id) || !r.u32(occ) || !validId(id) || (!fields.empty() && id <= fields.back().id) ||
            occ == 0 || occ > r.remaining() / 4) {
            setLastError(Error::Corrupt);
            return false;
        }
        Field f{id, {}, {}};
        f.ends.resize(occ);
        std::uint64_t total = 0;
        for (std::uint32_t k = 0; k < occ; ++k) {
            std::uint32_t len = 0;
            r.u32(len);  // cannot fail: occ lengths fit, checked above
            total += len;
            if (total > kMaxValue) {
                setLastError(Error::Corrupt);
                return false;
            }
            f.ends[k] = static_cast<std::uint32_t>(total);
            used += occurrenceSize(len);
        }
        std::string_view data;
        if (!r.bytes(static_cast<std::size_t>(total), data)) {
            setLastError(Error::Corrupt);
            return false;
        }
        f.data.assign(data);
        fields.push_back(std::move(f));
    }
    if (r.remaining() != 0) {
        setLastError(Error::Corrupt);
        return false;
    }
    fields_ = std::move(fields);
    used_ = used;
    allocated_ = std::max(allocated_, used_);
    lastFound_ = 0;
    return true;
}

// Both sides are sorted, so equal contents compare equal whatever the insertion order. Sizes and
// allocation are ignored.
bool operator==(const Buffer& a, const Buffer& b) {
    if (a.fields_.size() != b.fields_.size()) return false;
    for (std::size_t i = 0; i < a.fields_.size(); ++i) {
        const auto& x = a.fields_[i];
        const auto& y = b.fields_[i];
        if (x.id != y.id || x.data != y.data || x.ends != y.ends) return false;
    }
    return true;
}

// ---- classic call forms ------------------------------------------------------------

Error Ferror32() { return lastError(); }
const char* Fstrerror32(Error e) { return errorText(e); }

long Fsizeof32(const FBFR32* fbfr) {
    if (!fbfr) {
        setLastError(Error::NotBuffer);
        return -1;
    }
    return static_cast<long>(fbfr->allocated());
}

long Fused32(const FBFR32* fbfr) {
    if (!fbfr) {
        setLastError(Error::NotBuffer);
        return -1;
    }
    return static_cast<long>(fbfr->usedSize());
}

// After clear() used_ is the header size, which size has just been checked to reach, so
// setAllocated cannot fail here.
int Finit32(FBFR32* fbfr, FLDLEN32 size) {
    if (!fbfr) {
        setLastError(Error::NotBuffer);
        return -1;
    }
    if (size < Buffer::kHeaderSize) {
        setLastError(Error::NoSpace);
        return -1;
    }
    fbfr->clear();
    fbfr->setAllocated(size);
    return 1;
}

int Fadd32(FBFR32* fbfr, FLDID32 id, std::string_view value) {
    if (!fbfr) {
        setLastError(Error::NotBuffer);
        return -1;
    }
    return fbfr->add(id, value) ? 1 : -1;
}

// With buf null, this only reports the needed length, including the terminating NUL: "abc" needs
// *len >= 4. With buf given, a *len that is too small fails with NoSpace and copies nothing.
int Fget32(const FBFR32* fbfr, FLDID32 id, FLDOCC32 occ, char* buf, FLDLEN32* len) {
    if (!fbfr) {
        setLastError(Error::NotBuffer);
        return -1;
    }
    const auto v = fbfr->get(id, occ);
    if (!v) return -1;
    if (buf) {
        if (!len || *len < v->size() + 1) {
            setLastError(Error::NoSpace);
            return -1;
        }
        std::memcpy(buf, v->data(), v->size());
        buf[v->size()] = '\0';
    }
    if (len) *len = static_cast<FLDLEN32>(v->size() + 1);
    return 1;
}

int Fget32(const FBFR32* fbfr, FLDID32 id, FLDOCC32 occ, std::string& out) {
    if (!fbfr) {
        setLastError(Error::NotBuffer);
        return -1;
    }
    const auto v = fbfr->get(id, occ);
    if (!v) return -1;
    out.assign(*v);
    return 1;
}

// -1 only for a null buffer. An absent field gives 0.
FLDOCC32 Foccur32(const FBFR32* fbfr, FLDID32 id) {
    if (!fbfr) {
        setLastError(Error::NotBuffer);
        return -1;
    }
    return fbfr->occurrences(id);
}

int Fdel32(FBFR32* fbfr, FLDID32 id, FLDOCC32 occ) {
    if (!fbfr) {
        setLastError(Error::NotBuffer);
        return -1;
    }
    return fbfr->erase(id, occ) ? 1 : -1;
}

int Fchg32(FBFR32* fbfr, FLDID32 id, FLDOCC32 occ, std::string_view value) {
    if (!fbfr) {
        setLastError(Error::NotBuffer);
        return -1;
    }
    return fbfr->change(id, occ, value) ? 1 : -1;
}

}  // namespace fml
