// Byte widths of text in the GBK code page, where printed layouts count bytes: a character
// below U+0080 takes one byte, any other two (a character GBK lacks counts as two as well,
// since it prints as wide as a Chinese character). The widths come from glibc's iconv.
#pragma once

#include <QString>

namespace common {

// GBK bytes of the character (code point).
int GbkCharBytes(char32_t ch);
// GBK bytes of the text.
int GbkByteLength(const QString& text);

}  // namespace common
