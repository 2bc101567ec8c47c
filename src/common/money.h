// Money: exact decimal amounts in yuan, the one amount type of the module.
//
// An amount is kept as a whole number of millionths of a yuan, so the texts the database and the
// operator give ("12.5", "0.125", "-3", "1,234.50") are held exactly, sums never drift, and a
// figure is rounded only where it is printed or sent: half-up, ties away from zero, to the fen.
// A discount rate is a Money too (0.85); multiplying by it keeps six decimals, rounded half-up.
#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace common {

class Money {
public:
    // Millionths of a yuan in one yuan.
    static constexpr std::int64_t kScale = 1'000'000;

    constexpr Money() = default;

    // The decimal text as an amount: blanks around it, an optional sign, digits with at most
    // one point (".5" and "5." are accepted), and thousands commas before the point. More than
    // six decimals round half-up at the sixth. Empty text, anything else or an amount beyond
    // ±9,000,000,000,000 yuan gives nothing.
    static std::optional<Money> parse(QStringView text);
    // parse(text), or the fallback (zero) when the text is not an amount: for values read from
    // result tables, where NULL comes back as empty text.
    static Money fromText(QStringView text, Money fallback);
    static Money fromText(QStringView text);
    static constexpr Money fromFen(std::int64_t fen) { return Money(fen * (kScale / 100)); }
    static constexpr Money fromYuan(std::int64_t yuan) { return Money(yuan * kScale); }
    static constexpr Money fromMicros(std::int64_t micros) { return Money(micros); }

    constexpr std::int64_t micros() const { return micros_; }
    // Whole fen, rounded half-up (ties away from zero).
    std::int64_t fen() const;
    // The amount rounded half-up to the fen.
    Money roundedToFen() const { return fromFen(fen()); }

    constexpr bool isZero() const { return micros_ == 0; }
    constexpr bool isNegative() const { return micros_ < 0; }
    constexpr Money abs() const { return Money(micros_ < 0 ? -micros_ : micros_); }

    // The exact value as the shortest decimal text: 3, 1.5, -0.125, 0.
    QString text() const;
    // The value rounded to the fen as the shortest decimal text: what is sent to a service or
    // shown in a list (1.125 gives 1.13, 2.10 gives 2.1).
    QString fenText() const;
    // printf's "%W.Df" for an amount: rounded half-up to the decimals (0 to 6), padded with
    // blanks on the left to the width. fixed(12, 2) of 1.125 is "        1.13".
    QString fixed(int width, int decimals = 2) const;

    // The product with a rate, count or price, rounded half-up to the millionth.
    Money times(Money factor) const;
    Money times(std::int64_t count) const { return Money(micros_ * count); }

    constexpr Money operator-() const { return Money(-micros_); }
    constexpr Money& operator+=(Money other) { micros_ += other.micros_; return *this; }
    constexpr Money& operator-=(Money other) { micros_ -= other.micros_; return *this; }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(std::int64_t micros) : micros_(micros) {}
    std::int64_t micros_ = 0;
};

}  // namespace common
