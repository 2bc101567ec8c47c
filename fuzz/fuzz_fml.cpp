// Field-buffer decoder: a buffer that decodes re-encodes to the same bytes and reads back
// every occurrence; anything else is refused without touching the target.
#include "fml/fml32.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fml::Buffer b(64);
    b.add(fml::Fmkfldid32(fml::FLD_STRING, 1), "before");
    const std::string before = b.encode();
    if (!b.decode(bytes)) {
        if (b.encode() != before) std::abort();
        return 0;
    }
    if (b.encode() != bytes) std::abort();
    std::size_t total = 0;
    for (fml::FLDID32 id : b.fieldIds())
        for (fml::FLDOCC32 i = 0; i < b.occurrences(id); ++i) total += b.get(id, i)->size();
    if (total > size) std::abort();
    return 0;
}
