#include "amounts.h"

#include <stdexcept>
#include <string>

namespace common {

QString AmountInWords(Money amount) {
    static const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString kUnits = QStringLiteral("亿仟佰拾万仟佰拾元");
    const QChar kZero = kDigits.at(0);

    if (amount.isNegative()) throw std::out_of_range("AmountInWords: the amount must be at least 0");
    // Nine integer positions, the point and two decimals, blanks before the first digit.
    const std::string text = amount.fixed(12, 2).toStdString();
    if (text.size() != 12) throw std::out_of_range("AmountInWords: amounts from 1,000,000,000 on do not fit");

    QString result;
    int zeros = 0;
    bool tenThousands = false;  // a digit 1-9 at the 仟万, 佰万 or 拾万 position
    for (int pos = 1; pos <= 9; ++pos) {
        const char ch = text[size_t(pos - 1)];
        if (ch == ' ') continue;
        const int digit = ch - '0';
        if (digit != 0) {
            zeros = 0;
            result += kDigits.at(digit);
            result += kUnits.at(pos - 1);
            if (pos >= 2 && pos <= 4) tenThousands = true;
            continue;
        }
        const QString taken = zeros == 0 ? QString(kZero) : QString();
        // At the 万 position a zero still writes 万 for the digits above it, ahead of any
        // pending 零. When the three positions above are all zero (an amount of 亿 with
        // nothing in the 万 group) there is no 万 to write: 100000000 is 壹亿元整.
        if (pos == 5 && tenThousands) {
            if (result.endsWith(kZero))
                result = result.left(result.size() - 1) + QStringLiteral("万") + kZero;
            else
                result += QStringLiteral("万");
        }
        ++zeros;
        result += taken;
    }
    // At the point: the last character gives way to 元 (a trailing 零 is dropped, a 元 just
    // written is written again).
    result.chop(1);
    result += QStringLiteral("元");

    const int jiao = text[10] - '0';
    const int fen = text[11] - '0';
    if (jiao == 0) {
        if (fen != 0) result += QString(kZero) + kDigits.at(fen) + QStringLiteral("分");
    } else {
        result += kZero;
        result += kDigits.at(jiao) + QStringLiteral("角");
        if (fen != 0) result += kDigits.at(fen) + QStringLiteral("分");
    }
    result += QStringLiteral("整");
    return result;
}

}  // namespace common
