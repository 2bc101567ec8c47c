// The plain rules of the other business screens, as tables.
#include "screens/numberfile.h"
#include "screens/numberrules.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using screens::NumberFile;

struct FileCase {
    const char* what;
    QByteArray content;
    NumberFile::Status status;
    QStringList numbers;
    // stoppedAt is the 1-based line of the empty line that ended the reading, or 0 when the
    // reading went to the end.
    QStringList notNumbers;  // "line:text"
    int stoppedAt;
};

TEST(NumberFileTest, ReadsNumbersUpToTheFirstEmptyLine) {
    const std::vector<FileCase> cases = {
        {"an empty third line ends the reading", "66010001\n66010002\n\n66010003\n", NumberFile::Read,
         {"66010001", "66010002"}, {}, 3},
        {"windows line ends, blanks trimmed, no final break", " 66010001 \r\n\t66010002\r\n66010003", NumberFile::Read,
         {"66010001", "66010002", "66010003"}, {}, 0},
        {"a line of blanks ends it too", "66010001\n   \n66010002\n", NumberFile::Read, {"66010001"}, {}, 2},
        {"an empty first line reads nothing", "\n66010001\n", NumberFile::Read, {}, {}, 1},
        {"lines that are not numbers are kept apart", "66010001\nabc\n6601-0002\n66010003\n", NumberFile::Read,
         {"66010001", "66010003"}, {"2:abc", "3:6601-0002"}, 0},
        {"a byte-order mark is not part of the first number", "\xEF\xBB\xBF" "66010001\n", NumberFile::Read,
         {"66010001"}, {}, 0},
        {"GBK text is text", "66010001\n\xBA\xC5\xC2\xEB\n", NumberFile::Read, {"66010001"}, {"2:号码"}, 0},
        {"a NUL byte: not text", QByteArray("66010001\n\0\n", 11), NumberFile::NotText, {}, {}, 0},
        {"control bytes: not text", "PK\x03\x04zip", NumberFile::NotText, {}, {}, 0},
        {"empty file", "", NumberFile::Read, {}, {}, 0},
        {"more than twenty digits is not a number", "123456789012345678901\n", NumberFile::Read, {},
         {"1:123456789012345678901"}, 0},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const NumberFile f = screens::ParseNumberText(c.content);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.numbers, c.numbers);
        QStringList bad;
        for (const auto& l : f.notNumbers) bad << QString::number(l.line) + ":" + l.text;
        EXPECT_EQ(bad, c.notNumbers);
        EXPECT_EQ(f.stoppedAtLine, c.stoppedAt);
    }
}

TEST(NumberFileTest, AnExportedListReadsBackAndOverwrites) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    QString error;
    ASSERT_TRUE(screens::WriteNumberFile(path, {"1", "2", "3"}, &error)) << error.toStdString();
    // The second write replaces the first list rather than adding to it.
    ASSERT_TRUE(screens::WriteNumberFile(path, {"66010001", "66010002"}, &error));
    EXPECT_EQ(screens::ReadNumberFile(path).numbers, QStringList({"66010001", "66010002"}));
    // A missing directory makes the write fail with an error text; a missing file reads as
    // CannotOpen.
    EXPECT_FALSE(screens::WriteNumberFile(dir.filePath("no/such/dir/out.txt"), {"1"}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(screens::ReadNumberFile(dir.filePath("missing.txt")).status, NumberFile::CannotOpen);
}

TEST(NumberFileTest, TheNotNumbersMessageListsTheLines) {
    QList<screens::NumberLine> lines;
    for (int i = 1; i <= 3; ++i) lines << screens::NumberLine{i, QString("x%1").arg(i)};
    // The header counts all 3 lines, the body lists only the first 2, and an ellipsis line marks
    // the rest.
    EXPECT_EQ(screens::NotNumbersText(lines, 2), "以下3行不是号码，没有导入：\n第1行：x1\n第2行：x2\n……");
}

TEST(NumberRulesTest, TheLookupShowsTheRowInUseElseTheLast) {
    const std::vector<std::pair<QStringList, int>> cases = {
        {{"01", "03"}, 1}, {{"03", "01"}, 0}, {{"01", "04"}, 1}, {{"04"}, 0}, {{}, -1}, {{"03", "03"}, 0}};
    for (const auto& [states, index] : cases) EXPECT_EQ(screens::LookupRowIndex(states), index) << states.join(",").toStdString();
}

TEST(NumberRulesTest, ColdReleaseAndSwitchAction) {
    // Confirmation is asked below 180 only: 179 asks, 180 does not.
    EXPECT_TRUE(screens::ColdReleaseNeedsConfirm(0));
    EXPECT_TRUE(screens::ColdReleaseNeedsConfirm(179));
    EXPECT_FALSE(screens::ColdReleaseNeedsConfirm(180));
    EXPECT_FALSE(screens::ColdReleaseNeedsConfirm(200));
    EXPECT_EQ(screens::SwitchActionCode("装"), "1");
    EXPECT_EQ(screens::SwitchActionCode("拆"), "2");
    EXPECT_EQ(screens::SwitchActionCode(""), "");
    // For 2026-01-01 the window runs from 08:00:00 of the day before to 07:59:59 of the date,
    // across the year end.
    const screens::HistoryWindow w = screens::DefaultHistoryWindow(QDate(2026, 1, 1));
    EXPECT_EQ(screens::WindowEdge(w.beginDate, w.beginTime), "2025-12-31 08:00:00");
    EXPECT_EQ(screens::WindowEdge(w.endDate, w.endTime), "2026-01-01 07:59:59");
}

}  // namespace

#include "screens/purchaserules.h"

namespace {

TEST(PurchaseRulesTest, AModelsFunctionText) {
    struct Case {
        const char *mess, *language, *cmode, *text;
    };
    // Messages "1" means SMS, with language 1 Chinese, 2 English and anything else another
    // language; any other messages value means no SMS whatever the language; cmode "1" alone means
    // internet.
    const Case cases[] = {
        {"1", "1", "0", "支持中文短信功能, 不支持上网功能"}, {"1", "2", "1", "支持英文短信功能, 支持上网功能"},
        {"1", "3", "0", "支持其它语种短信功能, 不支持上网功能"}, {"1", "", "1", "支持其它语种短信功能, 支持上网功能"},
        {"0", "1", "1", "不支持短信功能, 支持上网功能"}, {"", "", "", "不支持短信功能, 不支持上网功能"},
    };
    for (const Case& c : cases) EXPECT_EQ(screens::TermFunctionText(c.mess, c.language, c.cmode), c.text) << c.mess << c.language << c.cmode;
}

TEST(PurchaseRulesTest, TheAgreementOfAnotherProductHasNoBoundNumber) {
    screens::PurchaseAgreement a;
    a.order = "O";
    a.number = "N";
    a.bindNum = "B";
    a.productId = "4";
    QStringList texts;
    // Product 4 lays out the number twice and no bound number; product 3 adds the bound number
    // twice.
    for (const auto& t : screens::PurchaseAgreementLayout(a)) texts << t.text;
    EXPECT_FALSE(texts.contains("B"));
    EXPECT_EQ(texts.count("N"), 2);
    a.productId = "3";
    texts.clear();
    for (const auto& t : screens::PurchaseAgreementLayout(a)) texts << t.text;
    EXPECT_EQ(texts.count("B"), 2);
}

}  // namespace

#include "screens/agreementrules.h"

namespace {

TEST(AgreementRulesTest, ItemFieldsOfAListAndOfNone) {
    using F = QList<QPair<int, QString>>;
    // Field 1 is the product, each item adds fields 2, 3 and 4 = "1", and field 5 closes with "2"
    // for no items, "1" otherwise.
    EXPECT_EQ(screens::ItemFields("P1", {}), F({{1, "P1"}, {5, "2"}}));
    EXPECT_EQ(screens::ItemFields("P1", {{"C01", "5"}, {"C02", "8.5"}}),
              F({{1, "P1"}, {2, "C01"}, {3, "5"}, {4, "1"}, {2, "C02"}, {3, "8.5"}, {4, "1"}, {5, "1"}}));
}

TEST(AgreementRulesTest, CustomerChecksInOrder) {
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"", "", "", ""}, "客户编号不能为空"},        {{"Y1", " ", "W", "P1"}, "客户名称不能为空"},
        {{"Y1", "n", "", ""}, "协议类型不能为空"},     {{"Y1", "n", "W", ""}, "协议编号不能为空"},
        {{"Y1", "n", "Q", "P1"}, "新增协议类型不能为4位"}, {{"Y1", "n", "W", "P1"}, ""},
    };
    // Checks run in order and the first one that fails gives the refusal: a blank name counts as
    // empty, type "Q" is refused, and "" means accepted.
    for (const auto& [in, refusal] : cases)
        EXPECT_EQ(screens::CustomerAddRefusal(in[0], in[1], in[2], in[3]), refusal) << in.join(",").toStdString();
}

TEST(AgreementRulesTest, FiltersDatesAndMemberKinds) {
    // Quotes are doubled inside the like pattern; list dates take dashes or slashes, the time is
    // dropped, and empty text gives an invalid date.
    EXPECT_EQ(screens::ClientFilter(screens::ClientQuery::ByName, "O'Neil"), " and client_name like '%O''Neil%'");
    EXPECT_EQ(screens::ClientFilter(screens::ClientQuery::ByType, "W"), " and client_type='W'");
    EXPECT_EQ(screens::DateFromListText("2026-03-01 00:00:00"), QDate(2026, 3, 1));
    EXPECT_EQ(screens::DateFromListText("2026/12/31"), QDate(2026, 12, 31));
    EXPECT_FALSE(screens::DateFromListText("").isValid());
    EXPECT_EQ(screens::PhsMemberOf("1").kind, "03");
    EXPECT_EQ(screens::PhsMemberOf("1").phsType, "Q");
    EXPECT_EQ(screens::PhsMemberOf("2").phsType, "D");
    EXPECT_EQ(screens::PhsMemberOf("3").kind, "04");
    EXPECT_EQ(screens::PhsMemberOf("3").phsType, "X");
}

}  // namespace
