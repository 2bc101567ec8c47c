/*
 * Cuts text into print lines by GBK byte count, and pads text to a column of GBK bytes, both
 * measured with the helpers of gbk.h.
 */
#include "wrapping.h"

#include "gbk.h"

#include <QList>

namespace common {

bool WrapDoubleByteText(const QString& text, int n, QStringList& lines) {
    if (n <= 0) {
        lines << text;
        return false;
    }
    const int width = 2 * n;
    if (GbkByteLength(text) <= width) {
        lines << text;
        return true;
    }
    // Characters are taken whole, so a double-byte character that would straddle the limit
    // starts the next line.
    QString line;
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, step);
        const int chBytes = GbkCharBytes(ch.toUcs4().value(0));
        // Example: with n 2 (four bytes), and with a and b counting one byte and each Han
        // character two, "ab中文" gives "ab中" and "文". A character wider than the limit still goes
        // alone onto a line, since an empty line always takes it.
        if (bytes + chBytes > width && !line.isEmpty()) {
            lines << line;
            line.clear();
            bytes = 0;
        }
        line += ch;
        bytes += chBytes;
        i += step;
    }
    if (!line.isEmpty()) lines << line;
    return true;
}

QString PadToGbkWidth(const QString& text, int width) {
    const int bytes = GbkByteLength(text);
    return bytes >= width ? text : text + QString(width - bytes, u' ');
}

}  // namespace common
