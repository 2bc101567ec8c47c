#include "gbk.h"

#include <QList>

#include <iconv.h>

#include <cerrno>

namespace common {

namespace {

// One converter per thread, opened on first use.
class Converter {
public:
    Converter() : cd_(iconv_open("GBK", "UTF-32LE")) {}
    ~Converter() {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Bytes of ch in GBK, 0 when GBK has no such character or no converter is available.
    int bytes(char32_t ch) {
        if (cd_ == iconv_t(-1)) return 0;
        char in[4] = {char(ch & 0xFF), char((ch >> 8) & 0xFF), char((ch >> 16) & 0xFF), char((ch >> 24) & 0xFF)};
        char out[8];
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = sizeof in, outLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) return 0;
        return int(sizeof out - outLeft);
    }

private:
    iconv_t cd_;
};

}  // namespace

int GbkCharBytes(char32_t ch) {
    if (ch < 0x80) return 1;
    thread_local Converter converter;
    const int n = converter.bytes(ch);
    return n == 1 ? 1 : 2;
}

int GbkByteLength(const QString& text) {
    int total = 0;
    for (char32_t ch : text.toUcs4()) total += GbkCharBytes(ch);
    return total;
}

}  // namespace common
