// Cutting long texts into print lines by their GBK byte width.
#pragma once

#include <QString>
#include <QStringList>

namespace common {

// Appends text to lines cut into lines of at most 2 × n GBK bytes, never splitting a
// double-byte character (a line that would end in the first half of one ends a byte early).
// A text that fits is appended whole. With n of 0 (or less) the text is appended whole and the
// result is false; otherwise true.
bool WrapDoubleByteText(const QString& text, int n, QStringList& lines);

// The text left-aligned in a column of width GBK bytes, as printf's "%-Ws" pads it in the
// invoice layouts: blanks are added until the text takes width bytes; a longer text is kept
// whole.
QString PadToGbkWidth(const QString& text, int width);

}  // namespace common
