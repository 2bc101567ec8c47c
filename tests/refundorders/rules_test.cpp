// The refund order screens' rules without widgets (src/refundorders/refundrules.h).
#include "refundorders/refundrules.h"

#include "common/gbk.h"

#include <gtest/gtest.h>

using namespace refundorders;

// gtest finds this overload for QString values and prints them quoted in failure messages instead
// of as raw bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

TEST(RefundRules, AmountAfterDiscount) {
    const struct {
        const char* amount;
        const char* refusal;
    } cases[] = {
        {"", "优惠后金额不可以为空！"}, {"   ", "优惠后金额不可以为空！"}, {"0", "优惠后金额值非法，请重新输入！"},
        {"05", "优惠后金额值非法，请重新输入！"}, {" 05", "优惠后金额值非法，请重新输入！"}, {"5", ""}, {"100", ""},
    };
    // An empty refusal means the amount is accepted: blank input, "0" and anything with a leading
    // zero ("05", " 05") are refused, while "5" and "100" pass.
    for (const auto& c : cases)
        EXPECT_EQ(FavourCashRefusal(QString::fromUtf8(c.amount)), QString::fromUtf8(c.refusal)) << c.amount;
}

TEST(RefundRules, OverdueFiltersAndFields) {
    // The filter is refused unless both flags are true.
    EXPECT_EQ(OverdueFilterRefusal(true, false), "您还未选择产品和动作");
    EXPECT_EQ(OverdueFilterRefusal(false, true), "您还未选择产品和动作");
    EXPECT_EQ(OverdueFilterRefusal(true, true), "");
    // Each text is trimmed, and each {checked, text} pair yields its text only when checked and ""
    // otherwise.
    EXPECT_EQ(OverdueFields(" 01000001 ", "01000011", "010001", {true, " 1 "}, {true, "1"}, {false, "30"}),
              (QStringList{"01000001", "01000011", "010001", "1", "1", ""}));
    EXPECT_EQ(OverdueFields("b", "s", "st", {false, "1"}, {false, "1"}, {true, "30"}),
              (QStringList{"b", "s", "st", "", "", "30"}));
}

TEST(RefundRules, ListSelectByKindAndConditions) {
    const QDateTime begin(QDate(2026, 11, 1), QTime(0, 0, 0)), end(QDate(2026, 12, 12), QTime(9, 30, 0));
    // Only the part from " from tbm_return_ord" on is compared, so the select list is ignored; a
    // nullopt result means the conditions select nothing.
    const auto where = [](const std::optional<QString>& sql) {
        return sql ? sql->mid(sql->indexOf(" from tbm_return_ord")) : QStringLiteral("<no rows>");
    };
    ListConditions c;
    c.branch = "01000001";
    c.site = "01000012";
    // The discount list filters on type '1', flag '0' and the branch as object_id.
    EXPECT_EQ(where(RefundListSql(ListKind::Discount, c)),
              " from tbm_return_ord where RETURN_TYPE_ID='1' and RETURN_FLAG='0' and object_id = '01000001' order by "
              "EWORK_ID");
    // Without siteChecked the overdue list has no site filter.
    EXPECT_EQ(where(RefundListSql(ListKind::Overdue, c)), " from tbm_return_ord where RETURN_FLAG='2' order by EWORK_ID");
    c.siteChecked = true;
    EXPECT_EQ(where(RefundListSql(ListKind::Overdue, c)),
              " from tbm_return_ord where RETURN_FLAG='2' and site_id = '01000012' order by EWORK_ID");
    // The discount list always takes the branch and never the site.
    EXPECT_EQ(where(RefundListSql(ListKind::Discount, c)),
              " from tbm_return_ord where RETURN_TYPE_ID='1' and RETURN_FLAG='0' and object_id = '01000001' order by "
              "EWORK_ID");
    c.beginChecked = c.endChecked = true;
    c.begin = begin;
    c.end = end;
    c.userChecked = true;
    c.userName = " O'Brien ";
    // The user name is trimmed and its quote doubled ("O'Brien" becomes 'O''Brien'); the dates
    // appear as to_date literals in yyyy-mm-dd hh24:mi:ss form.
    EXPECT_EQ(where(RefundListSql(ListKind::Overdue, c)),
              " from tbm_return_ord where RETURN_FLAG='2' and site_id = '01000012' and accept_date >= "
              "to_date('2026-11-01 00:00:00','yyyy-mm-dd hh24:mi:ss')  and accept_date <= to_date('2026-12-12 "
              "09:30:00','yyyy-mm-dd hh24:mi:ss')  and user_name = 'O''Brien' order by EWORK_ID");
    // A ticked box left empty: no rows at all.
    c.orderChecked = true;
    c.order = "  ";
    // A ticked order box holding only blanks makes the query yield no statement at all.
    EXPECT_EQ(where(RefundListSql(ListKind::Overdue, c)), "<no rows>");
    c.orderChecked = false;
    c.numChecked = true;
    // A ticked number box with no number also gives no statement, even for the discount list.
    EXPECT_EQ(where(RefundListSql(ListKind::Discount, c)), "<no rows>");
}

TEST(RefundRules, DatesOfTheQuery) {
    const QDateTime now(QDate(2026, 12, 12), QTime(9, 30, 0));
    const struct {
        QDateTime begin, end;
        bool valid;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 12), QTime(0, 0)), now, true},
        {QDateTime(QDate(2026, 12, 1), QTime(10, 0)), QDateTime(QDate(2026, 12, 12), QTime(9, 0)), true},  // times cross
        {QDateTime(QDate(2026, 12, 12), QTime(9, 0)), QDateTime(QDate(2026, 12, 11), QTime(10, 0)), false},
        {QDateTime(QDate(2026, 12, 13), QTime(0, 0)), QDateTime(QDate(2026, 12, 14), QTime(0, 0)), false},  // future
        {QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 31), QTime(0, 0)), true},
    };
    // Going by the cases: crossed times are fine when the begin date is earlier, an end date
    // before the begin date is invalid, and an end after `now` passes while a range wholly after
    // `now` does not.
    for (const auto& c : cases)
        EXPECT_EQ(DatesValid(c.begin, c.end, now), c.valid) << c.begin.toString().toStdString();
}

TEST(RefundRules, DetailStringAndItsPieces) {
    QStringList pieces;
    // Each piece is padded with spaces, and DetailPiece returns it trimmed (" p1 " comes back as
    // "p1").
    for (int i = 1; i <= kDetailPieces; ++i) pieces << QStringLiteral(" p%1 ").arg(i);
    pieces[14] = "";            // payback date
    pieces[5] = "明湖路||21号";  // an address with the separator in it
    // Inside a piece, "||" is turned into the full-width "｜｜", so it cannot split the detail
    // string.
    const QString detail = DetailString(pieces);
    EXPECT_EQ(DetailPiece(detail, 1), "p1");
    EXPECT_EQ(DetailPiece(detail, 6), "明湖路｜｜21号");
    EXPECT_EQ(DetailPiece(detail, 15), "");
    EXPECT_EQ(DetailPiece(detail, 16), "p16");
    EXPECT_EQ(DetailPiece(detail, 22), "p22");
    // Asking for piece 23 yields "####".
    EXPECT_EQ(DetailPiece(detail, 23), "####");
}

TEST(RefundRules, ServiceErrorTextFitsTheBuffer) {
    // The three parts are joined with CRLF.
    EXPECT_EQ(ServiceErrorText("定单1没有逾期退款单！", "服务调用失败 [错误码：11]", "MBM_16_0045"),
              "定单1没有逾期退款单！\r\n服务调用失败 [错误码：11]\r\nMBM_16_0045");
    const QString longMessage(3000, QChar(0x9519));  // 6,000 GBK bytes
    const QString cut = ServiceErrorText(longMessage, "x", "MBM_16_0045");
    // The result is cut to 2688 GBK bytes, which is 1344 of the two-byte characters, and is a
    // prefix of the message, so the other two parts are dropped.
    EXPECT_EQ(common::GbkByteLength(cut), 2688);
    EXPECT_TRUE(longMessage.startsWith(cut));
}
