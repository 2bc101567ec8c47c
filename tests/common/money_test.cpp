// Money: parsing the texts amounts come in, exact sums, rates rounded half-up, and the texts
// amounts go out as; the GBK column padding of the invoice lines.
#include "common/money.h"
#include "common/wrapping.h"

#include <gtest/gtest.h>

using common::Money;

namespace {

// Unwraps the parsed amount, so only texts that parse may be passed: a refused text throws from
// value() rather than yielding a default Money.
Money M(const char* text) { return Money::parse(QString::fromUtf8(text)).value(); }

}  // namespace

// Amounts are held as whole millionths (micros), so "12.5" gives 12'500'000. Digits past the sixth
// decimal round half away from zero. Surrounding blanks, a sign, a lone leading or trailing point
// and thousands commas are all accepted.
TEST(Money, ParsesTheTextsAmountsComeIn) {
    const struct {
        const char* text;
        std::int64_t micros;
    } cases[] = {
        {"0", 0},
        {"12", 12'000'000},
        {"12.5", 12'500'000},
        {"12.50", 12'500'000},
        {" 3.07 ", 3'070'000},
        {"-3", -3'000'000},
        {"+1.25", 1'250'000},
        {".5", 500'000},
        {"5.", 5'000'000},
        {"1,234.56", 1'234'560'000},
        {"0.125", 125'000},
        {"0.0000005", 1},   // the seventh decimal rounds half-up
        {"0.0000004", 0},
        {"-0.0000005", -1},  // ties away from zero
    };
    for (const auto& c : cases) {
        const auto value = Money::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(value->micros(), c.micros) << c.text;
    }
}

// An exponent, a leading comma and a fourteen-digit whole part are refused. fromText does not give
// an empty optional: it falls back to its second argument, or to a zero Money when none is given.
TEST(Money, RefusesWhatIsNotAnAmount) {
    for (const char* text : {"", "  ", "-", ".", "1.2.3", "12a", "abc", "1e5", "--1", ",5", "99999999999999"})
        EXPECT_FALSE(Money::parse(QString::fromUtf8(text)).has_value()) << text;
    EXPECT_EQ(Money::fromText(u""), Money());
    EXPECT_EQ(Money::fromText(u"x", M("7")), M("7"));
}

// Sums add whole micros, so a thousand additions of 0.01 land exactly on 10 with no drift. Amounts
// compare by value, so 2.50 equals 2.5.
TEST(Money, SumsAreExact) {
    EXPECT_EQ((M("0.1") + M("0.2")).text(), "0.3");
    Money total;
    for (int i = 0; i < 1000; ++i) total += M("0.01");
    EXPECT_EQ(total, M("10"));
    EXPECT_EQ((M("5") - M("7.25")).text(), "-2.25");
    EXPECT_LT(M("-0.01"), Money());
    EXPECT_EQ(M("2.50"), M("2.5"));
}

TEST(Money, RatesRoundHalfUpToTheFenWhereSentOrPrinted) {
    const struct {
        const char* amount;
        const char* rate;
        const char* exact;
        const char* fen;
    } cases[] = {
        {"50", "0.2", "10", "10"},
        {"33.33", "0.85", "28.3305", "28.33"},
        {"10.05", "0.5", "5.025", "5.03"},     // a tie goes up
        {"-10.05", "0.5", "-5.025", "-5.03"},  // and away from zero below it
        {"1", "0.333333", "0.333333", "0.33"},
        {"0.01", "0.5", "0.005", "0.01"},
    };
    for (const auto& c : cases) {
        const Money product = M(c.amount).times(M(c.rate));
        EXPECT_EQ(product.text(), c.exact) << c.amount << " x " << c.rate;
        EXPECT_EQ(product.fenText(), c.fen) << c.amount << " x " << c.rate;
    }
    EXPECT_EQ(M("12.5").times(3).text(), "37.5");
}

// fixed(width, decimals) rounds half away from zero and then pads on the left to width. A width of
// 0 means no padding. fen() gives the rounded amount in hundredths as an integer: 1.125 gives 113.
TEST(Money, FormatsLikeTheInvoiceFigures) {
    const struct {
        const char* amount;
        int width;
        int decimals;
        const char* text;
    } cases[] = {
        {"1.125", 12, 2, "        1.13"},
        {"1.115", 10, 2, "      1.12"},
        {"2.675", 8, 2, "    2.68"},
        {"-0.005", 8, 2, "   -0.01"},
        {"100", 8, 2, "  100.00"},
        {"123456789.5", 8, 2, "123456789.50"},  // wider than the column: kept whole
        {"3.14159", 0, 3, "3.142"},
        {"7.5", 0, 0, "8"},
    };
    for (const auto& c : cases) EXPECT_EQ(M(c.amount).fixed(c.width, c.decimals), c.text) << c.amount;
    EXPECT_EQ(M("2.10").fenText(), "2.1");
    EXPECT_EQ(M("-0").text(), "0");
    EXPECT_EQ(M("1.125").fen(), 113);
}

// The width counts GBK bytes, not characters. Each Chinese character takes two bytes, so "ADSL月租"
// is 8 bytes and gets 3 blanks to reach 11. Six characters already take 12 bytes, so that text is
// returned unpadded. An empty text becomes width blanks.
TEST(PadToGbkWidth, PadsByGbkBytesAndKeepsLongTextsWhole) {
    const struct {
        QString text;
        int width;
        QString padded;
    } cases[] = {
        {QStringLiteral("安装费"), 11, QStringLiteral("安装费     ")},  // 6 bytes + 5 blanks
        {QStringLiteral("ADSL月租"), 11, QStringLiteral("ADSL月租   ")},
        {QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {QStringLiteral("一二三四五六"), 11, QStringLiteral("一二三四五六")},
        {QString(), 4, QStringLiteral("    ")},
    };
    for (const auto& c : cases) EXPECT_EQ(common::PadToGbkWidth(c.text, c.width), c.padded) << c.text.toStdString();
}
