/*
 * Fixed-point money kept as whole units of 1/kScale yuan, with amounts limited to ±9e12 yuan.
 * parse reads a typed amount and rounds it at the seventh decimal. fen, fixed and times all round
 * through divideRounded, which sends ties away from zero. text writes the exact stored value and
 * drops trailing zeros.
 */
#include "money.h"

#include <cstdlib>

namespace common {

namespace {

constexpr std::int64_t kLimit = 9'000'000'000'000 * Money::kScale;  // ±9e12 yuan

constexpr std::int64_t pow10(int n) {
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// value / divisor rounded half-up, ties away from zero.
template <class Int>
Int divideRounded(Int value, Int divisor) {
    const Int quotient = value / divisor;
    const Int rest = value % divisor;
    Int twice = rest < 0 ? -rest : rest;
    twice *= 2;
    // A remainder of at least half the divisor moves the quotient one step away from zero: (-15,
    // 10) gives quotient -1 and rest -5, twice is 10, so the result is -2. For 14 the result stays
    // 1.
    if (twice >= divisor) return value < 0 ? quotient - 1 : quotient + 1;
    return quotient;
}

// Products of two amounts need more than 64 bits before they are scaled back.
__extension__ typedef __int128 Wide;

// The digits of a non-negative whole number.
QString digits(std::uint64_t n) { return QString::number(n); }

}  // namespace

std::optional<Money> Money::parse(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        ++i;
    }
    // Whole yuan, then up to seven decimals (the seventh only decides the rounding).
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    bool anyDigit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'.') {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        // A comma is skipped only before the point and after a digit: "1,234.5" parses, while ",5"
        // and "1.2,3" fail.
        if (ch == u',' && !point && anyDigit) {
            continue;
        }
        if (ch < u'0' || ch > u'9') return std::nullopt;
        const int d = ch.unicode() - u'0';
        anyDigit = true;
        if (!point) {
            whole = whole * 10 + d;
            // Checked on each digit, so an overlong whole part fails before the multiplication can
            // overflow.
            if (whole > kLimit / kScale) return std::nullopt;
        } else if (fractionDigits < 6) {
            fraction = fraction * 10 + d;
            ++fractionDigits;
        } else if (fractionDigits == 6) {
            roundUp = d >= 5;
            ++fractionDigits;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (fractionDigits > 6) fractionDigits = 6;
    // A short fraction is scaled up to six places, and roundUp adds one unit to the magnitude.
    // "0.0000005" gives 1 unit, and "-0.0000005" gives -1, so halves round away from zero.
    std::int64_t micros = whole * kScale + fraction * pow10(6 - fractionDigits) + (roundUp ? 1 : 0);
    if (micros > kLimit) return std::nullopt;
    return Money(negative ? -micros : micros);
}

Money Money::fromText(QStringView text, Money fallback) {
    const std::optional<Money> value = parse(text);
    return value ? *value : fallback;
}

// An unparsable text gives a default Money.
Money Money::fromText(QStringView text) { return fromText(text, Money()); }

// Rounds to hundredths of a yuan: 1.005 yuan is 100.5 fen, which becomes 101.
std::int64_t Money::fen() const { return divideRounded<std::int64_t>(micros_, kScale / 100); }

QString Money::text() const {
    const std::uint64_t magnitude = std::uint64_t(micros_ < 0 ? -micros_ : micros_);
    QString result = micros_ < 0 ? QStringLiteral("-") : QString();
    result += digits(magnitude / kScale);
    std::uint64_t fraction = magnitude % kScale;
    if (fraction != 0) {
        // Padding to six places keeps leading zeros: a fraction of 50000 units becomes "050000",
        // then ".05".
        QString decimals = QString::number(fraction).rightJustified(6, u'0');
        while (decimals.endsWith(u'0')) decimals.chop(1);
        result += u'.';
        result += decimals;
    }
    return result;
}

QString Money::fenText() const { return roundedToFen().text(); }

QString Money::fixed(int width, int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 6) decimals = 6;
    const std::int64_t unit = pow10(6 - decimals);
    // decimals is clamped to 0–6 first. For 12.345 with fixed(10, 2): unit 10000 gives 1235, and
    // the result is "12.35" right-justified to "     12.35". A longer text is not cut.
    const std::int64_t rounded = divideRounded<std::int64_t>(micros_, unit);
    const std::uint64_t magnitude = std::uint64_t(rounded < 0 ? -rounded : rounded);
    const std::uint64_t scale = std::uint64_t(pow10(decimals));
    QString result = rounded < 0 ? QStringLiteral("-") : QString();
    result += digits(magnitude / scale);
    if (decimals > 0) {
        result += u'.';
        result += QString::number(magnitude % scale).rightJustified(decimals, u'0');
    }
    return result.rightJustified(width, u' ');
}

Money Money::times(Money factor) const {
    // Both amounts are in units, so the product is scaled by kScale twice. It is formed in 128
    // bits and divided back once: 2.5 × 3 gives 7.5.
    const Wide product = static_cast<Wide>(micros_) * factor.micros_;
    return Money(static_cast<std::int64_t>(divideRounded<Wide>(product, kScale)));
}

}  // namespace common
