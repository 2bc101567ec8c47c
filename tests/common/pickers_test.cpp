// Code-table pickers, the charging messages and SQL quoting, against the real server.
#include "common/fields.h"
#include "common/messages.h"
#include "common/pickers.h"
#include "common/sqlquote.h"
#include "gateway/staticdata.h"
#include "gateway/tgloble.h"
#include "helpers_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QtEndian>

using namespace common;
using helperstest::ServerTest;

namespace {

// A run of n ASCII blanks, used to build the padded texts the pickers are expected to produce.
QString pad(int n) { return QString(n, QLatin1Char(' ')); }

// Collects every item text of the combo in order, so whole contents compare in one expectation.
QStringList texts(const QComboBox& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.itemText(i);
    return out;
}

// A static parameter table file as the host keeps it: "ZSD1", the row count, then per row
// para_id, code and name, each a little-endian u32 byte length and the UTF-8 bytes.
QByteArray paramTable(const QList<QStringList>& rows) {
    // Builds the table in memory so the param tests need no file. Rows are written in the order
    // given, and FillParamCombo keeps that order.
    QByteArray out("ZSD1");
    auto u32 = [&out](quint32 v) {
        // The length must be little-endian whatever the host, so it is converted before its four
        // bytes are appended.
        const quint32 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 4);
    };
    u32(quint32(rows.size()));
    for (const QStringList& row : rows)
        for (const QString& s : row) {
            const QByteArray bytes = s.toUtf8();
            u32(quint32(bytes.size()));
            out += bytes;
        }
    return out;
}

// The first value of a select run through the gateway.
QString selectOne(const QString& sql) {
    // Queries the server address set in SetUp and reads field 0 of the first row. If the query
    // does not open or returns no rows, the result is an empty text. The query is closed in every
    // case.
    TGloble::TTdeCon q;
    q.setWsnAddr(TGloble::addresses().PUBAddr);
    q.setSql(sql);
    q.Open();
    QString value;
    if (q.Active() && q.RecordCount() > 0) {
        q.First();
        value = q.FieldByIndex(0);
    }
    q.Close();
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Charging messages and quoting

TEST(ChargeMessage, TableEndsAt47AndOtherNumbersAreEmpty) {
    // Messages run from 0 to kLastChargeMessage (47). Any number outside that range yields an
    // empty text rather than an error.
    EXPECT_EQ(ChargeMessage(0), QStringLiteral("系统提示"));
    EXPECT_EQ(ChargeMessage(8), QStringLiteral("您选择的付款方式不存在\"营业直接收取\",请按【保存费用】!"));
    EXPECT_EQ(ChargeMessage(34), QStringLiteral("已收受理单号: "));  // the blank stays
    EXPECT_EQ(ChargeMessage(47), QStringLiteral("获取收费信息为空,请检查是否正确配置!"));
    for (int n = 0; n <= kLastChargeMessage; ++n) EXPECT_FALSE(ChargeMessage(n).isEmpty()) << n;
    EXPECT_EQ(ChargeMessage(-1), QString());
    EXPECT_EQ(ChargeMessage(48), QString());
}

// Every message of the table, typed from the business's own list of texts; the number picks it.
TEST(ChargeMessage, EveryNumberGivesItsText) {
    // The number in each row must equal its position, since the size check below only counts rows.
    const struct {
        int number;
        const char* text;
    } table[] = {
        {0, "系统提示"},
        {1, "请选择要求收费的业务"},
        {2, "该业务已经收费,不能再处理收费!"},
        {3, "该业务费用已经划入下一月,不能再处理收费!"},
        {4, "该业务费用已经划入装机队收费,不能再处理收费!"},
        {5, "该业务费用划为装通后收费,不能再处理收费!"},
        {6, "该业务免费,不能再处理收费!"},
        {7, "该业务已经保存收费记录,不能再处理收费!"},
        {8, "您选择的付款方式不存在\"营业直接收取\",请按【保存费用】!"},
        {9, "处理收费成功"},
        {10, "是否打印发票?"},
        {11, "你是否要对申请单下的所有定单进行批量收费:"},
        {12, "您登录的点无权处理其它营业点的工单费用!"},
        {13, "该业务已经没有本处理点可收的费用!"},
        {14, "处理收费成功,是否打印发票?"},
        {15, "业务已经处理收费或您无权处理!"},
        {16, "该业务已经收费,不能再保存收费!"},
        {17, "该业务费用已经划入下一月,不能再保存收费!"},
        {18, "该业务费用已经划入装机队收费,不能再保存收费!"},
        {19, "该业务费用划为装通后收费,不能再保存收费!"},
        {20, "该业务免费,不能再保存收费!"},
        {21, "该业务已经保存收费记录,不能再保存收费!"},
        {22, "保存收费记录成功"},
        {23, "系统未安装任何打印机!"},
        {24, "打印九七用户发票"},
        {25, "宋体"},
        {26, "请选择要求重新打印发票的业务!"},
        {27, "您登录的点无权打印其它营业点的发票!"},
        {28, "该业务尚未收费,不能打印发票!"},
        {29, "该业务费用已经划入下月,不能打印发票!"},
        {30, "该业务免费,不能打印发票!"},
        {31, "基本费用不能删除"},
        {32, "只有划入下月的才能维护帐户关系!"},
        {33, "请选择查询条件或满足要求的查询条件"},
        {34, "已收受理单号: "},
        {35, "定单单号为: "},
        {36, "的费用"},
        {37, "请选择打印发票的方式?"},
        {38, "选择【是】打印一张发票!"},
        {39, "选择【否】打印多张发票!"},
        {40, "选择【取消】不打印发票!"},
        {41, "调用存储过程提交失败"},
        {42, "获取指定的收费信息为空!"},
        {43, "请确认收费科目是否配置或是免费?"},
        {44, "该业务不能在此处理收费!"},
        {45, "该业务已经处理收费,不能再添加其他费用"},
        {46, "本业务为正常处理收费情况,请到正常收费处理!"},
        {47, "获取收费信息为空,请检查是否正确配置!"},
    };
    // The table must hold exactly kLastChargeMessage + 1 rows, so a message added to the code but
    // not listed here fails this assertion.
    ASSERT_EQ(std::size(table), std::size_t(kLastChargeMessage + 1));
    for (const auto& m : table) EXPECT_EQ(ChargeMessage(m.number), QString::fromUtf8(m.text)) << m.number;
    for (int n : {-100, -1, 48, 49, 1000}) EXPECT_EQ(ChargeMessage(n), QString()) << n;
}

TEST(SqlText, QuotesAndDoublesEveryQuote) {
    // SqlText wraps the value in single quotes and doubles each quote inside, so 1' or '1'='1
    // stays one literal. An empty value gives two quotes, and NUL characters are dropped.
    EXPECT_EQ(SqlText(QString()), QStringLiteral("''"));
    EXPECT_EQ(SqlText(QStringLiteral("E1001")), QStringLiteral("'E1001'"));
    EXPECT_EQ(SqlText(QStringLiteral("1' or '1'='1")), QStringLiteral("'1'' or ''1''=''1'"));
    EXPECT_EQ(SqlText(QStringLiteral("''")), QStringLiteral("''''''"));
    EXPECT_EQ(SqlText(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")), QStringLiteral("'ab'"));
}

// Whatever the value, the server reads back exactly the value: the literal never ends early.
TEST_F(ServerTest, SqlTextRoundTripsHostileValuesThroughTheServer) {
    // Each value is sent as a select of its literal and must come back unchanged. The count after
    // the loop confirms tcm_cust still holds its four fixture rows.
    const QStringList values = {
        QStringLiteral("it's"),         QStringLiteral("'"),
        QStringLiteral("''"),           QStringLiteral("x' or 'a'='a"),
        QStringLiteral("a'; delete from tcm_cust; --"), QStringLiteral("\\'"),
        QStringLiteral("--"),           QStringLiteral("/* x */"),
        QStringLiteral("中文'引号\"双"),  QStringLiteral("a\nb'\nc"),
        QStringLiteral("%_"),           QStringLiteral("' || (select cust_name from tcm_cust) || '"),
    };
    for (const QString& v : values)
        EXPECT_EQ(selectOne(QStringLiteral("SELECT ") + SqlText(v) + QStringLiteral(" v FROM DUAL")), v) << v.toStdString();
    EXPECT_EQ(server().scalar("select count(*) from tcm_cust"), "4");
}

TEST_F(ServerTest, CustomerNameOfOrderFindsOnlyTheOrderTyped) {
    // Only an order number matching exactly finds a name; every other case must return an empty
    // text. The two counts after the loop check that no injected statement changed or renamed a
    // row.
    struct Case {
        QString order;
        QString name;
    } cases[] = {
        {QStringLiteral("E1001"), QStringLiteral("张三")},
        {QStringLiteral("O'1"), QStringLiteral("O'Brien公司")},   // a real number with a quote
        {QStringLiteral("E1004"), QString()},                      // customer closed
        {QStringLiteral("E1005"), QString()},                      // user replaced
        {QStringLiteral("nosuch"), QString()},
        {QString(), QString()},
        {QStringLiteral("1' or '1'='1"), QString()},
        {QStringLiteral("E1001' or 'x'='x"), QString()},
        {QStringLiteral("x' union select cust_name from tcm_cust --"), QString()},
        {QStringLiteral("x'; delete from tcm_cust; --"), QString()},
        {QStringLiteral("x'; update tcm_cust set cust_name='hacked'; --"), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(CustomerNameOfOrder(c.order), c.name) << c.order.toStdString();
    EXPECT_EQ(server().scalar("select count(*) from tcm_cust"), "4");
    EXPECT_EQ(server().scalar("select count(*) from tcm_cust where cust_name='hacked'"), "0");
}

// ---------------------------------------------------------------------------------------
// Attached records

TEST_F(ServerTest, FillCodeComboWithShowCodeOrdersByCodeAndIndexOfCodeFindsIt) {
    // FillCodeCombo clears the combo first, so "left over" disappears. With the show-code flag
    // each text is code--name, ordered 3, 12, 101.
    QComboBox list;
    list.addItem(QStringLiteral("left over"));
    ASSERT_TRUE(FillCodeCombo(&list, QStringLiteral("action_type_id"), QStringLiteral("action_type_name"), true, {},
                              QStringLiteral("tpm_action_type")));
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("3--移机"), QStringLiteral("12--拆机"), QStringLiteral("101--新装")}));
    // IndexOfCode compares the attached code exactly, not the shown text. Both "1" and the full
    // "12--拆机" therefore give -1.
    EXPECT_EQ(IndexOfCode(QStringLiteral("12"), &list), 1);
    EXPECT_EQ(IndexOfCode(QStringLiteral("1"), &list), -1);  // exact, not a prefix
    EXPECT_EQ(IndexOfCode(QStringLiteral("12--拆机"), &list), -1);
    // ItemRecord returns the code and name attached to the item at that index.
    EXPECT_EQ(ItemRecord(&list, 2), (TCBItemData{QStringLiteral("101"), QStringLiteral("新装")}));

    // The fifth argument is added to the query as a where clause. Without the show-code flag each
    // text is the name alone.
    ASSERT_TRUE(FillCodeCombo(&list, QStringLiteral("action_type_id"), QStringLiteral("action_type_name"), false,
                              QStringLiteral("where action_type_name=") + SqlText(QStringLiteral("拆机")),
                              QStringLiteral("tpm_action_type")));
    EXPECT_EQ(texts(list), QStringList{QStringLiteral("拆机")});
    EXPECT_TRUE(callLog().isEmpty());  // FillCodeCombo does not log
}

// SelectedCode and SelectedName write their output only when an item is selected and has an
// attached record. Otherwise they return false and leave the output untouched.
TEST_F(ServerTest, SelectedCodeAndNameLeaveTheOutputWithoutSelectionOrRecord) {
    QComboBox list;
    ASSERT_TRUE(FillCodeCombo(&list, QStringLiteral("action_type_id"), QStringLiteral("action_type_name"), true, {},
                              QStringLiteral("tpm_action_type")));
    QString code = QStringLiteral("unchanged"), name = QStringLiteral("unchanged");
    list.setCurrentIndex(-1);
    EXPECT_FALSE(SelectedCode(&list, code));
    EXPECT_FALSE(SelectedName(&list, name));
    EXPECT_EQ(code, QStringLiteral("unchanged"));
    EXPECT_EQ(name, QStringLiteral("unchanged"));

    list.setCurrentIndex(1);
    EXPECT_TRUE(SelectedCode(&list, code));
    EXPECT_TRUE(SelectedName(&list, name));
    EXPECT_EQ(code, QStringLiteral("12"));
    EXPECT_EQ(name, QStringLiteral("拆机"));

    // An item added by hand carries no record, so selecting it reports false and keeps the earlier
    // code 12.
    list.addItem(QStringLiteral("no record"));
    list.setCurrentIndex(3);
    EXPECT_FALSE(SelectedCode(&list, code));
    EXPECT_EQ(code, QStringLiteral("12"));

    // FreeComboItemData removes the records but keeps the items. The count stays 4, and no code
    // can be found any more.
    FreeComboItemData(&list);
    list.setCurrentIndex(0);
    EXPECT_FALSE(SelectedCode(&list, code));
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(IndexOfCode(QStringLiteral("3"), &list), -1);
}

// A failed read returns false and still empties both the combo and the list, so no stale entry
// survives for the caller.
TEST_F(ServerTest, AFailedReadLeavesThePickerAndTheListEmpty) {
    QComboBox list;
    list.addItem(QStringLiteral("old"));
    EXPECT_FALSE(FillCodeCombo(&list, QStringLiteral("a"), QStringLiteral("b"), true, {}, QStringLiteral("no_such_table")));
    EXPECT_EQ(list.count(), 0);
    QStringList names{QStringLiteral("old=1")};
    EXPECT_FALSE(FillNameValueList(names, QStringLiteral("a"), QStringLiteral("b"), {}, QStringLiteral("no_such_table")));
    EXPECT_TRUE(names.isEmpty());
}

// Entries are code=value, and an earlier "stale" entry is cleared first. NameValue matches the
// code ignoring case and returns everything after the first '=', so "Ab=x=y" looked up as "aB"
// gives "x=y". An absent code gives an empty text.
TEST_F(ServerTest, FillNameValueListAndNameValue) {
    QStringList names{QStringLiteral("stale=x")};
    ASSERT_TRUE(FillNameValueList(names, QStringLiteral("value_id"), QStringLiteral("value"),
                                  QStringLiteral(" where para_id='066'"), QStringLiteral("tsm_para_value")));
    EXPECT_TRUE(names.contains(QStringLiteral("01=营业直接收取")));
    EXPECT_TRUE(names.contains(QStringLiteral("02=划入下月")));
    EXPECT_EQ(names.size(), 2);
    EXPECT_EQ(NameValue(names, QStringLiteral("02")), QStringLiteral("划入下月"));
    EXPECT_EQ(NameValue(names, QStringLiteral("03")), QString());
    EXPECT_EQ(NameValue({QStringLiteral("Ab=x=y")}, QStringLiteral("aB")), QStringLiteral("x=y"));
}

// ---------------------------------------------------------------------------------------
// Padded texts

TEST(PaddedPart, CutsAtTheFirstRunOfFiveBlanks) {
    // The text splits at its first run of five or more blanks. 'l' gives the trimmed part before
    // the run and 'r' the trimmed part after it; a later run stays inside the right part. With no
    // run, 'l' gives the whole text and 'r' an empty one. Any other side, uppercase 'L' included,
    // gives an empty text.
    struct Case {
        QString text;
        char side;
        QString part;
    } cases[] = {
        {QStringLiteral("营业直接收取") + pad(80) + QStringLiteral("1"), 'r', QStringLiteral("1")},
        {QStringLiteral("营业直接收取") + pad(80) + QStringLiteral("1"), 'l', QStringLiteral("营业直接收取")},
        {QStringLiteral("01") + pad(80) + QStringLiteral("营业 直接"), 'r', QStringLiteral("营业 直接")},
        {QStringLiteral(" a b    c") + pad(5) + QStringLiteral(" x     y "), 'l', QStringLiteral("a b    c")},
        {QStringLiteral(" a b    c") + pad(5) + QStringLiteral(" x     y "), 'r', QStringLiteral("x     y")},
        {QStringLiteral("name") + pad(80) + QStringLiteral("1"), 'x', QString()},
        {QStringLiteral("name") + pad(80) + QStringLiteral("1"), 'L', QString()},
        {QString(), 'l', QString()},
        {pad(90), 'r', QString()},
        {QStringLiteral("no run here"), 'l', QStringLiteral("no run here")},
        {QStringLiteral("no run here"), 'r', QString()},
        {pad(6) + QStringLiteral("01"), 'r', QStringLiteral("01")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaddedPart(c.text, QLatin1Char(c.side)), c.part) << '"' << c.text.toStdString() << "\" " << c.side;
}

class ParamComboTest : public ::testing::Test {
protected:
    // SetUp loads a fixed in-memory parameter table and TearDown unloads it, so each test starts
    // from the same four rows.
    void SetUp() override {
        helperstest::app();
        TGloble::StaticData::LoadBytes(paramTable({
            {QStringLiteral("059"), QStringLiteral("1"), QStringLiteral("现金")},
            {QStringLiteral("066"), QStringLiteral("02"), QStringLiteral("划入下月")},
            {QStringLiteral("066"), QStringLiteral("01"), QStringLiteral("营业直接收取")},
            {QStringLiteral("066"), QStringLiteral("05"), QStringLiteral("免费")},
        }));
    }
    void TearDown() override { TGloble::StaticData::Unload(); }
};

// FillParamCombo trims the para_id, clears the combo and adds only that para's rows, in stored
// order (02, 01, 05), each joined by 80 blanks. Side "r" puts the code after the name and "l"
// before it. An unknown para_id leaves the combo empty.
TEST_F(ParamComboTest, SideRPutsTheCodeRightInStoredOrderOtherSidesLeft) {
    QComboBox list;
    list.addItem(QStringLiteral("old"));
    FillParamCombo(QStringLiteral(" 066 "), &list, QStringLiteral("r"));
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("划入下月") + pad(80) + QStringLiteral("02"),
                                        QStringLiteral("营业直接收取") + pad(80) + QStringLiteral("01"),
                                        QStringLiteral("免费") + pad(80) + QStringLiteral("05")}));
    FillParamCombo(QStringLiteral("066"), &list, QStringLiteral("l"));
    EXPECT_EQ(list.itemText(0), QStringLiteral("02") + pad(80) + QStringLiteral("划入下月"));
    FillParamCombo(QStringLiteral("999"), &list, QStringLiteral("r"));
    EXPECT_EQ(list.count(), 0);
}

// SelectByCode trims the code and matches whole codes only, so "0" finds nothing. On no match,
// KeepSelection leaves the selection on entry 2 while ClearSelection sets -1. Each case starts
// again from entry 2.
TEST_F(ParamComboTest, SelectByCodeKeepsOrClearsTheSelectionWhenNothingMatches) {
    QComboBox list;
    FillParamCombo(QStringLiteral("066"), &list, QStringLiteral("r"));
    struct Case {
        const char* code;
        NoMatch noMatch;
        bool found;
        int index;  // from a selection on entry 2
    } cases[] = {
        {"01", NoMatch::KeepSelection, true, 1},   {"01", NoMatch::ClearSelection, true, 1},
        {" 02 ", NoMatch::KeepSelection, true, 0}, {"99", NoMatch::KeepSelection, false, 2},
        {"99", NoMatch::ClearSelection, false, -1}, {"", NoMatch::KeepSelection, false, 2},
        {"", NoMatch::ClearSelection, false, -1},   {"0", NoMatch::KeepSelection, false, 2},
    };
    for (const auto& c : cases) {
        list.setCurrentIndex(2);
        EXPECT_EQ(SelectByCode(QString::fromUtf8(c.code), &list, c.noMatch), c.found) << c.code;
        EXPECT_EQ(list.currentIndex(), c.index) << c.code;
    }
    list.setCurrentIndex(2);
    // Without the third argument the selection is kept, so the failed "99" leaves entry 1
    // selected.
    EXPECT_TRUE(SelectByCode(QStringLiteral("01"), &list));  // the first form by default
    EXPECT_FALSE(SelectByCode(QStringLiteral("99"), &list));
    EXPECT_EQ(list.currentIndex(), 1);
}

TEST_F(ServerTest, FiftyBlankFormFillsSelectsAndReadsBack) {
    QComboBox list;
    // Each text is the first column, 50 blanks and the second column, and the last argument
    // selects that index. AfterBlanks needs the full 50-blank run: 49 blanks give an empty text.
    ASSERT_TRUE(FillPaddedCombo(
        QStringLiteral("select action_type_id, action_type_name from tpm_action_type order by action_type_id"), &list, 1));
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("3") + pad(50) + QStringLiteral("移机"),
                                        QStringLiteral("12") + pad(50) + QStringLiteral("拆机"),
                                        QStringLiteral("101") + pad(50) + QStringLiteral("新装")}));
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(AfterBlanks(list.itemText(2)), QStringLiteral("新装"));
    EXPECT_EQ(AfterBlanks(QStringLiteral("12") + pad(49) + QStringLiteral("拆机")), QString());
    EXPECT_EQ(AfterBlanks(QString()), QString());

    // SelectPadded matches the part before the blanks, the part after them or the whole text,
    // never a prefix. A failed match keeps the current selection.
    EXPECT_TRUE(SelectPadded(&list, QStringLiteral("101")));  // the part before
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_TRUE(SelectPadded(&list, QStringLiteral("移机")));  // the part after
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_TRUE(SelectPadded(&list, list.itemText(1)));        // the whole text
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_FALSE(SelectPadded(&list, QStringLiteral("1")));
    EXPECT_FALSE(SelectPadded(&list, QString()));
    EXPECT_EQ(list.currentIndex(), 1);

    // Adds to what is there; an index past the end selects nothing.
    ASSERT_TRUE(FillPaddedCombo(QStringLiteral("select value_id, value from tsm_para_value where para_id='066'"), &list, 9));
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.currentIndex(), -1);
}

// ---------------------------------------------------------------------------------------
// The screens' "name + blanks + code" pickers

TEST(FirstBlankSplit, NameBeforeTheFirstBlankCodeAfterItTrimmed) {
    // FirstBlankName is the text before the first blank. FirstBlankCode is everything after that
    // blank, trimmed, so later inner blanks stay: "a b     9 " gives the code "b     9". Leading
    // blanks give an empty name.
    struct Case {
        QString text, name, code;
    } cases[] = {
        {QStringLiteral("营业前台收费") + pad(33) + QStringLiteral("01"), QStringLiteral("营业前台收费"), QStringLiteral("01")},
        {QStringLiteral("按员工统计                 02"), QStringLiteral("按员工统计"), QStringLiteral("02")},
        {QStringLiteral("a b") + pad(5) + QStringLiteral("9 "), QStringLiteral("a"), QStringLiteral("b     9")},
        {pad(3) + QStringLiteral("07"), QString(), QStringLiteral("07")},
        {QStringLiteral("全部"), QStringLiteral("全部"), QString()},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstBlankName(c.text), c.name) << c.text.toStdString();
        EXPECT_EQ(FirstBlankCode(c.text), c.code) << c.text.toStdString();
    }
    EXPECT_EQ(PaddedItem(QStringLiteral("新装"), QStringLiteral("101"), 34), QStringLiteral("新装") + pad(34) + QStringLiteral("101"));
}

TEST_F(ServerTest, FillNameCodeComboPutsTheNameFirstAndSelectsByCode) {
    QComboBox list;
    // With the last argument true an empty entry comes first, shifting every item down by one.
    // Each further text is the name, 34 blanks, then the code from the first column.
    ASSERT_TRUE(FillNameCodeCombo(
        &list, QStringLiteral("select to_char(action_type_id) no, action_type_name from tpm_action_type order by action_type_id"),
        34, true));
    EXPECT_EQ(texts(list), (QStringList{QString(), QStringLiteral("移机") + pad(34) + QStringLiteral("3"),
                                        QStringLiteral("拆机") + pad(34) + QStringLiteral("12"),
                                        QStringLiteral("新装") + pad(34) + QStringLiteral("101")}));
    EXPECT_EQ(FirstBlankCode(list.itemText(3)), QStringLiteral("101"));
    EXPECT_EQ(IndexOfFirstBlankCode(QStringLiteral("12"), &list), 2);
    // An empty code does not match the empty first entry, so the lookup gives -1 rather than 0.
    EXPECT_EQ(IndexOfFirstBlankCode(QString(), &list), -1);  // not the empty first entry

    list.setCurrentIndex(1);
    EXPECT_TRUE(SelectByFirstBlankCode(QStringLiteral("101"), &list));
    EXPECT_EQ(list.currentIndex(), 3);
    EXPECT_EQ(FirstBlankName(list.currentText()), QStringLiteral("新装"));  // the text stays padded
    EXPECT_FALSE(SelectByFirstBlankCode(QStringLiteral("1"), &list));
    EXPECT_EQ(list.currentIndex(), 3);
    // ClearSelection sets -1 on no match, whereas the default used just above kept index 3.
    EXPECT_FALSE(SelectByFirstBlankCode(QString(), &list, NoMatch::ClearSelection));
    EXPECT_EQ(list.currentIndex(), -1);

    // A query returning no rows, with no empty entry asked for, leaves the combo empty and still
    // counts as success.
    ASSERT_TRUE(FillNameCodeCombo(&list, QStringLiteral("select 1 no, 'x' name from dual where 1=0"), 5, false));
    EXPECT_EQ(list.count(), 0);
}

// The operator sees the name only: a picker holding a padded entry looks, sizes and drops down
// exactly like one holding the bare name, while its text keeps the code.
TEST(HidePaddedCodes, ThePickerShowsOnlyTheVisiblePart) {
    helperstest::app();
    QComboBox padded, bare;
    // AddPaddedItem keeps the whole padded text as the item text, so currentText still carries the
    // code. The combo and its popup are sized and drawn from the visible part only, so the grabbed
    // images of both combos must match exactly.
    AddPaddedItem(&padded, QStringLiteral("营业直接收取") + pad(80) + QStringLiteral("01"));
    AddPaddedItem(&bare, QStringLiteral("营业直接收取"));
    EXPECT_EQ(padded.currentText(), QStringLiteral("营业直接收取") + pad(80) + QStringLiteral("01"));

    QComboBox plain;  // what Qt would do without the helper
    plain.addItem(padded.itemText(0));
    EXPECT_EQ(padded.sizeHint(), bare.sizeHint());
    EXPECT_LT(padded.sizeHint().width(), plain.sizeHint().width());

    padded.resize(bare.sizeHint());
    bare.resize(bare.sizeHint());
    EXPECT_EQ(padded.grab().toImage(), bare.grab().toImage());

    EXPECT_EQ(padded.view()->sizeHintForColumn(0), bare.view()->sizeHintForColumn(0));
    EXPECT_LT(padded.view()->sizeHintForColumn(0), plain.view()->sizeHintForColumn(0));
    // With the popup open, its window must be narrower than a plain combo holding the same text,
    // so the padding never widens the drop-down.
    padded.showPopup();
    EXPECT_LT(padded.view()->window()->width(), plain.sizeHint().width());
    padded.hidePopup();
}
