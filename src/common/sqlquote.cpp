/*
 * Wraps a value in single quotes for SQL, doubling each quote and dropping NUL characters: O'Neil
 * becomes 'O''Neil'.
 */
#include "sqlquote.h"

namespace common {

QString SqlText(const QString& value) {
    QString literal;
    literal.reserve(value.size() + 2);
    literal += QLatin1Char('\'');
    for (const QChar c : value) {
        if (c == QChar(u'\0')) continue;
        literal += c;
        if (c == QLatin1Char('\'')) literal += c;
    }
    literal += QLatin1Char('\'');
    return literal;
}

}  // namespace common
