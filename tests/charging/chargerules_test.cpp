// Committing a charge, as tables: {ways -> status, paid flags}, {rows -> refusal}, the
// request's fields, and the invoice layout through the print recorder.
#include "charging/chargerules.h"
#include "common/invoicelayout.h"
#include "ui/printing.h"

#include <gtest/gtest.h>

using namespace charging;
using common::Money;

namespace {

// Builds a line with the code as item code, "科目"+code as its name, the given amount, a fixed "1",
// the pay way (default "01") and a lookup that always returns an empty string.
FeeRow row(const QString& code, const char* fact, const QString& way = "01") {
    FeeRow r = ServiceRow(code, "科目" + code, fact, "1", way, [](const QString&) { return QString(); });
    return r;
}

// Lists are joined with spaces so they compare as one string and can be read in failure messages.
std::string s(const QStringList& l) { return l.join(" ").toStdString(); }

TEST(PayStatus, FromTheWaysOfTheLines) {
    struct Case {
        CommitMode mode;
        QStringList ways;
        const char* computed;
        const char* sent;
        const char* flags;  // paid flag per line
    };
    const auto C = CommitMode::Collect, S = CommitMode::Save;
    // As the table shows, under Save any line with way "04" makes the sent status "2", even when
    // the computed status is "5" or "4". Every other computed status is sent unchanged.
    const QList<Case> cases = {
        {C, {"01", "01"}, "1", "1", "1 1"},
        {C, {"01", "02", "01"}, "2", "2", "1 0 1"},
        {C, {"01", "05"}, "2", "2", "1 0"},
        {S, {"01", "02"}, "0", "0", "0 0"},
        {S, {"02"}, "3", "3", "0"},
        {S, {"03"}, "4", "4", "0"},
        {S, {"04"}, "5", "2", "0"},
        {S, {"02", "04"}, "5", "2", "0 0"},
        {S, {"02", "03", "04"}, "4", "2", "0 0 0"},
        {S, {"02", "03"}, "4", "4", "0 0"},
        {S, {"05", "05"}, "1", "1", "1 1"},
        {S, {"02", "05"}, "3", "3", "0 0"},
    };
    for (const Case& c : cases) {
        // The sent status is derived from the computed status and the same ways, but each line's
        // paid flag comes from the computed status, not the sent one.
        const QString computed = NewPayStatus(c.mode, c.ways);
        EXPECT_EQ(computed, c.computed) << s(c.ways);
        EXPECT_EQ(SentPayStatus(computed, c.ways), c.sent) << s(c.ways);
        QStringList flags;
        for (const QString& w : c.ways) flags << PaidFlag(computed, w);
        EXPECT_EQ(s(flags), c.flags) << s(c.ways);
    }
}

// ExceptPayStatus takes the ways alone. In these four cases its results equal NewPayStatus under
// Collect for the "01" mixes and under Save for the others.
TEST(PayStatus, OtherExceptionHandlingChargesTheCounterRows) {
    EXPECT_EQ(ExceptPayStatus({"01", "01"}), "1");
    EXPECT_EQ(ExceptPayStatus({"01", "02"}), "2");
    EXPECT_EQ(ExceptPayStatus({"02", "03"}), "4");
    EXPECT_EQ(ExceptPayStatus({"02"}), "3");
}

TEST(Checks, PrepaidPhs) {
    struct Case {
        QList<FeeRow> rows;
        QString product, action;
        PrepaidPhsFacts facts;
        const char* refusal;
    };
    // The partner set has its first member true; the other set carries "6" and "47".
    const PrepaidPhsFacts none;
    const PrepaidPhsFacts partner{true, "", ""};
    const PrepaidPhsFacts shishitong{false, "6", "47"};
    // The 1059 amounts are summed, so 100+50 is refused like 150. 650 passes because it is above
    // 600, and 200.5 counts as 200. A 1163 handset line, product "3" or action "5" turns the rule
    // off.
    const QList<Case> cases = {
        {{row("1059", "150")}, "4", "1", none, "新装预付费小灵通,预存话费在100元到600元之间的金额必须是100的整数倍！"},
        {{row("1059", "200")}, "4", "1", none, ""},
        {{row("1059", "650")}, "4", "1", none, ""},
        {{row("1059", "49.9")}, "4", "1", none, "新装预付费小灵通,预存话费不能小于50元！"},
        {{row("1059", "100"), row("1059", "50")}, "4", "1", none, "新装预付费小灵通,预存话费在100元到600元之间的金额必须是100的整数倍！"},
        {{row("1059", "200.5")}, "4", "1", none, ""},  // whole yuan: 200
        {{row("1059", "200")}, "4", "1", partner, "用户是666优惠搭档号码，预存话费必须是300或300以上元！"},
        {{row("1059", "100")}, "4", "1", shishitong, "用户享受了事事通优惠，预存话费必须是200或200以上元！"},
        {{row("1059", "200")}, "4", "1", shishitong, ""},
        {{row("1059", "150"), row("1163", "398")}, "4", "1", none, ""},  // with a handset: no rule
        {{row("1059", "150")}, "3", "1", none, ""},
        {{row("1059", "150")}, "4", "5", none, ""},
    };
    // value_or turns "no refusal" into an empty string, which is what the passing cases expect.
    for (const Case& c : cases)
        EXPECT_EQ(PrepaidPhsRefusal(c.rows, c.product, c.action, c.facts).value_or(QString()), c.refusal);
}

TEST(Checks, FixedLinePrepaymentAndStaff) {
    // For 1165 lines the third argument picks the minimum: "1" needs 100 and "0" needs 50. Amounts
    // are summed, so 150+30=180 fails the multiple-of-50 rule.
    EXPECT_EQ(FixedLinePrepaymentRefusal({row("1165", "80")}, "1", "1").value_or(""), "固话预存费用必须为大于或等于100");
    EXPECT_EQ(FixedLinePrepaymentRefusal({row("1165", "40")}, "1", "0").value_or(""), "固话预存费用必须为大于或等于50");
    EXPECT_EQ(FixedLinePrepaymentRefusal({row("1165", "120")}, "1", "1").value_or(""), "固话预存费用必须为50的整数倍");
    EXPECT_EQ(FixedLinePrepaymentRefusal({row("1165", "150"), row("1165", "30")}, "1", "1").value_or(""),
              "固话预存费用必须为50的整数倍");
    // With action "5", 40 may either pass or be refused with the multiple-of-50 text; no other
    // refusal is allowed.
    EXPECT_FALSE(FixedLinePrepaymentRefusal({row("1165", "40")}, "5", "1").has_value() &&
                 FixedLinePrepaymentRefusal({row("1165", "40")}, "5", "1") != "固话预存费用必须为50的整数倍");
    EXPECT_FALSE(FixedLinePrepaymentRefusal({row("1165", "100")}, "1", "1"));
    // Lines of other items, such as 1002, are not checked.
    EXPECT_FALSE(FixedLinePrepaymentRefusal({row("1002", "7")}, "1", "1"));

    // Only the "05","0" case with mixed ways "01","02" is restricted.
    EXPECT_TRUE(StaffRestricted("05", "0", {"01", "02"}));
    EXPECT_FALSE(StaffRestricted("05", "0", {"01", "01"}));
    EXPECT_FALSE(StaffRestricted("05", "1", {"02"}));
    EXPECT_FALSE(StaffRestricted("01", "0", {"02"}));
}

TEST(Checks, StatusBatchAndPartner) {
    const auto C = CommitMode::Collect, S = CommitMode::Save;
    // Each tuple is mode, status, finish flag and expected refusal; 0 means accepted. Status "2"
    // gives 44 in both modes. For every other refused case, the Save number is the Collect number
    // plus 14; for example, "3" gives 3 under Collect and 17 under Save.
    const QList<std::tuple<CommitMode, const char*, const char*, int>> status = {
        {C, "0", "0", 0}, {C, "1", "0", 2}, {S, "1", "0", 16}, {C, "2", "0", 44}, {S, "2", "0", 44},
        {C, "3", "0", 3}, {S, "3", "0", 17}, {C, "4", "0", 4}, {S, "4", "0", 18}, {C, "5", "0", 5},
        {S, "5", "0", 19}, {C, "6", "1", 6}, {S, "6", "1", 20}, {C, "0", "1", 7}, {S, "0", "1", 21},
    };
    for (const auto& [mode, st, finish, n] : status) EXPECT_EQ(StatusRefusal(mode, st, finish), n) << st << finish;

    // Only equal codes with "0" and "0" in the last two places take part in the batch.
    EXPECT_TRUE(BatchTakes("01000011", "01000011", "0", "0"));
    EXPECT_FALSE(BatchTakes("01000012", "01000011", "0", "0"));
    EXPECT_FALSE(BatchTakes("01000011", "01000011", "3", "0"));
    EXPECT_FALSE(BatchTakes("01000011", "01000011", "0", "1"));

    // Each step below keeps the facts set before it, so every expectation depends on the earlier
    // assignments.
    PartnerFacts f;
    EXPECT_FALSE(PartnerRefusal("1", f));
    f.ruleChosen = true;
    f.chosenFavourId = "73";
    EXPECT_EQ(PartnerRefusal("1", f).value_or(""), PartnerMessage(3));  // no agreement
    EXPECT_FALSE(PartnerRefusal("5", f));                                 // only new installations
    f.agreementNo = "GW0001";
    f.agreementType = "3";
    EXPECT_EQ(PartnerRefusal("1", f).value_or(""), PartnerMessage(3));
    f.agreementType = "5";
    EXPECT_FALSE(PartnerRefusal("1", f));
    f.chosenFavourId = "40";
    EXPECT_EQ(PartnerRefusal("1", f).value_or(""), PartnerMessage(1));
    f.ruleChosen = false;
    EXPECT_EQ(PartnerRefusal("1", f).value_or(""), PartnerMessage(2));
    f.orderHoldsGift = true;
    EXPECT_FALSE(PartnerRefusal("1", f));
    EXPECT_EQ(PartnerMessage(1), "\"公务伴侣\"协议用户只能享受\"公务伴侣\"赠机优惠，确认后再保存!");
}

TEST(Commit, FieldsCarryTheWholeTotalsAndOneOccurrencePerLine) {
    QList<FeeRow> rows = {row("1002", "200"), row("1051", "15", "02")};
    CommitInput in;
    in.order = "012612000001";
    in.toCharge = "123456789.5";
    in.factCharge = "123456789.5";
    in.sentStatus = NewPayStatus(CommitMode::Collect, WaysOf(rows));
    in.lines = CommitLines(rows, in.sentStatus);
    in.agreementId = "7001";
    // CommitFields yields numbered pairs. The filter keeps 6, 7, 16, 20, 24 and 25 and up; fields
    // 25–31 repeat once per line.
    const auto f = CommitFields(in);
    QStringList lines;
    for (const auto& [n, v] : f)
        if (n == 6 || n == 7 || n == 20 || n == 16 || n == 24 || n >= 25) lines << QString::number(n) + "=" + v;
    // The totals pass through as the same text. For each line, field 30 is its paid flag: "1" for
    // way 01 and "0" for way 02 under status "2".
    EXPECT_EQ(s(lines), "6=123456789.5 7=123456789.5 16=2 20=123456789.5 24=1 "
                        "25=1002 26=200 27=0 28=200 29=01 30=1 31= 25=1051 26=15 27=0 28=15 29=02 30=0 31=");
    // Under status "2", only the way-01 line is marked paid and flagged as paid by this commit.
    MarkPaid(rows, "2");
    EXPECT_EQ(rows[0].stateText(), "已缴");
    EXPECT_EQ(rows[0].thisCommit, "1");
    EXPECT_EQ(rows[1].stateText(), "未缴");
}

TEST(Commit, BatchTexts) {
    // Each order number appears on its own line after the batch number.
    EXPECT_EQ(BatchSummary(CommitMode::Collect, "0126120001", {"012612000001", "012612000002"}),
              "处理收费成功\n \n已收受理单号: 0126120001中\n定单单号为: \n012612000001\n012612000002\n的费用");
    EXPECT_EQ(BatchPrintQuestion(), "请选择打印发票的方式?\n选择【是】打印一张发票!\n选择【否】打印多张发票!\n选择【取消】不打印发票!");
}

// ---- the invoice layout ---------------------------------------------------------------------

QStringList printed(const common::Invoice& inv) {
    ui::RecordingPrinting p;
    common::PrintInvoice(p, inv);
    // transcript renders the first recorded job as "TEXT x y \"text\"" lines.
    return ui::RecordingPrinting::transcript(p.jobs().at(0));
}

TEST(Invoice, LinesTotalsAndTexts) {
    common::Invoice inv;
    inv.title = "打印九七用户发票";
    inv.order = "012612000001";
    inv.operatorLabel = "营业收费";
    inv.date = "2026-12-12 10:00:00";
    inv.name = "张三";
    inv.number = "82010001";
    // The 99 line is not printed and does not count. The total is -20 + 7.50 = -12.50, which also
    // appears in words.
    inv.lines = {{"初装费", Money::fromText(u"-20"), true}, {"不印", Money::fromYuan(99), false}, {"手续费", Money::fromText(u"7.5"), true}};
    inv.staffId = "010001";
    const QStringList t = printed(inv);
    const QString all = t.join('\n');
    EXPECT_TRUE(all.contains("TEXT 935 108 \"2026\"")) << all.toStdString();
    EXPECT_TRUE(all.contains("TEXT 1030 108 \"12\""));
    EXPECT_TRUE(all.contains("TEXT 50 170 \"初装费         -20.00\""));
    EXPECT_FALSE(all.contains("不印"));
    // Lines step down 35 from y 170. The third line lands at 240, so the skipped line's slot at
    // 205 stays empty.
    EXPECT_TRUE(all.contains("TEXT 50 240 \"手续费           7.50\""));  // the unprinted line keeps its place
    EXPECT_TRUE(all.contains("TEXT 310 445 \"人民币负壹拾贰元零伍角整\""));
    EXPECT_TRUE(all.contains("TEXT 1050 445 \"￥-12.50\""));
    EXPECT_TRUE(all.contains("TEXT 1085 480 \" 010001\""));
    EXPECT_FALSE(all.contains(" 515 "));
}

TEST(Invoice, NoteOfFortyCharactersTakesFiveLinesOfSixtySix) {
    // The note starts at y 175 and steps down 25, so the sixth line sits at 175 + 5 × 25 = 300.
    // The first line holds 8 characters.
    EXPECT_EQ(common::WrappedInvoiceText(QString(40, QChar(0x4E2D)), 980, 175).size(), 5);
    const auto six = common::WrappedInvoiceText(QString(60, QChar(0x4E2D)), 980, 175);
    ASSERT_EQ(six.size(), 6);
    EXPECT_EQ(six.last().y, 175 + 5 * 25);
    EXPECT_EQ(six.first().text.size(), 8);
}

TEST(Invoice, AFailingPrinterAbortsAndThrows) {
    ui::RecordingPrinting p;
    // A printer that fails when a job begins makes PrintInvoice throw PrintError, even for an
    // empty invoice.
    p.setFailOnBegin(true);
    common::Invoice inv;
    EXPECT_THROW(common::PrintInvoice(p, inv), ui::PrintError);
}

}  // namespace
