// The field helpers: numbers, the amount filter, text cutting, one-value queries, clearing a
// panel, server time and the business-operation tree.
#include "common/fields.h"
#include "helpers_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

using namespace common;
using helperstest::ServerTest;

// A number is an optional leading minus, then digits with at most one point, with surrounding
// spaces allowed. A point alone or a minus alone is not a number, nor are a plus sign, an exponent
// or an inner space.
TEST(IsNumber, DigitsWithAnOptionalLeadingMinusAndOnePoint) {
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        {"-12.50", true}, {"0", true},     {"12", true},     {".5", true},   {"7.", true},  {" 12 ", true},
        {"", false},      {"   ", false},  {"1.2.3", false}, {"1-2", false}, {"-", false},  {".", false},
        {"-.", false},    {"--1", false},  {"1a", false},    {"1 2", false}, {"+1", false}, {"1e5", false},
        {"１２", false},  // full-width digits are not digits here
    };
    for (const auto& c : cases) EXPECT_EQ(IsNumber(QString::fromUtf8(c.text)), c.number) << '"' << c.text << '"';
}

// Each case sets text and caret and then runs the filter once. Disallowed characters are deleted
// and the caret keeps its place among the kept ones: in "1a2" it stays after the 1. A leading
// point gains a 0 and the caret moves right by one. A lone "-" becomes "-0" with the 0 selected,
// so the next digit replaces it.
TEST(NumericEditFilter, DeletesWhatIsNotAllowedAndKeepsTheCaret) {
    helperstest::app();
    struct Case {
        const char* text;
        int caret;
        bool decimal, minus;
        const char* result;
        int resultCaret;
        const char* selected;
    } cases[] = {
        {"12a", 3, true, true, "12", 2, ""},
        {"1a2", 2, true, true, "12", 1, ""},        // the caret stays after the 1
        {"-12", 3, true, true, "-12", 3, ""},
        {"-12", 3, true, false, "12", 2, ""},
        {"1-2", 2, true, true, "12", 1, ""},
        {"1.2.3", 5, true, true, "1.23", 4, ""},
        {"1.5", 3, false, true, "15", 2, ""},
        {"12.50", 5, true, true, "12.50", 5, ""},
        {"１2３", 3, true, true, "2", 1, ""},
        {"-.5", 3, true, true, "-.5", 3, ""},
        {".5", 2, true, true, "0.5", 3, ""},        // 0.5, not 5
        {".", 1, true, true, "0.", 2, ""},
        {"-", 1, true, true, "-0", 1, "0"},         // the next digit replaces the 0
        {"-.", 2, true, true, "-0.", 3, ""},
        {"-", 1, true, false, "", 0, ""},
        {"abc", 3, true, true, "", 0, ""},
        {"", 0, true, true, "", 0, ""},
    };
    // A fresh edit for each case keeps one case's text, caret and selection from leaking into the
    // next.
    for (const auto& c : cases) {
        QLineEdit edit;
        edit.setText(QString::fromUtf8(c.text));
        edit.setCursorPosition(c.caret);
        NumericEditFilter(&edit, c.decimal, c.minus);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(edit.cursorPosition(), c.resultCaret) << c.text;
        EXPECT_EQ(edit.selectedText(), QString::fromUtf8(c.selected)) << c.text;
        // Whatever the filter leaves must be empty or pass IsNumber, which ties the two helpers to
        // one rule.
        EXPECT_TRUE(edit.text().isEmpty() || IsNumber(edit.text())) << c.text;
    }
}

// With the filter attached, it runs after each keystroke, so "12.3.4" loses its second point as it
// is typed and gives "12.34"; "-3" without the minus allowed leaves "3".
TEST(NumericEditFilter, TypingIntoAnAmountField) {
    helperstest::app();
    struct Case {
        const char* keys;
        bool decimal, minus;
        const char* result;
    } cases[] = {
        {"-5.2x5", true, true, "-5.25"}, {"-5", true, true, "-5"}, {"12.3.4", true, true, "12.34"},
        {".75", true, true, "0.75"},     {"-3", true, false, "3"}, {"ab", true, true, ""},
        {"1.5", false, false, "15"},
    };
    for (const auto& c : cases) {
        QLineEdit edit;
        AttachNumericFilter(&edit, c.decimal, c.minus);
        QTest::keyClicks(&edit, QString::fromUtf8(c.keys));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.result)) << c.keys;
    }
}

// Fields count from 1 and are not trimmed, so " b " keeps its spaces, and an empty piece between
// two separators is "". Position 0, a position past the end, blank text and an empty separator all
// give "####".
TEST(NthField, PiecesFromOneOrFourHashes) {
    struct Case {
        const char* text;
        const char* separator;
        int n;
        const char* piece;
    } cases[] = {
        {"a||b||c", "||", 2, "b"}, {"a||b||c", "||", 3, "c"}, {"a||b||c", "||", 1, "a"}, {"a||b", "||", 3, "####"},
        {"a,,c", ",", 2, ""},      {"a,b", ",", 0, "####"},   {"", ",", 1, "####"},       {"  ", ",", 1, "####"},
        {"a,b", "", 1, "####"},    {"abc", ",", 1, "abc"},    {" a , b ", ",", 2, " b "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NthField(QString::fromUtf8(c.text), QString::fromUtf8(c.separator), c.n), QString::fromUtf8(c.piece))
            << c.text << ' ' << c.n;
}

// The part before the first dash is trimmed; a dash at position 0, or no dash at all, gives "".
TEST(CodeBeforeDash, PartBeforeADashThatIsNotFirst) {
    struct Case {
        const char* text;
        const char* code;
    } cases[] = {{"01--营业直接收取", "01"}, {" 12 -x", "12"}, {"-12", ""}, {"abc", ""}, {"", ""}, {"a-b-c", "a"}};
    for (const auto& c : cases) EXPECT_EQ(CodeBeforeDash(QString::fromUtf8(c.text)), QString::fromUtf8(c.code)) << c.text;
}

// With a column count of 1 or 2, each row's columns are written in order with "/" after each, and
// a column the reply lacks is an empty piece. With 0 the result is the first column of the last
// row, "a2". A query that returns no rows, and one that fails, give an empty string.
TEST_F(ServerTest, QueryJoinedJoinsRowsOrKeepsTheLastFirstColumn) {
    const QString sql = QStringLiteral("select value_id, value from tsm_para_value where para_id='900' order by seq");
    EXPECT_EQ(QueryJoined(sql, 1), QStringLiteral("a1/b1/a2/b2/"));
    EXPECT_EQ(QueryJoined(sql, 0), QStringLiteral("a2"));
    // A column the reply lacks is an empty piece, so positions stay.
    EXPECT_EQ(QueryJoined(sql, 2), QStringLiteral("a1/b1//a2/b2//"));
    // Because a missing column still takes its place, the fourth piece of two three-column rows is
    // the second row's first value.
    EXPECT_EQ(NthField(QueryJoined(sql, 2), QStringLiteral("/"), 4), QStringLiteral("a2"));
    EXPECT_EQ(QueryJoined(QStringLiteral("select value from tsm_para_value where para_id='none'"), 0), QString());
    EXPECT_EQ(QueryJoined(QStringLiteral("select x from no_such_table"), 1), QString());
    EXPECT_TRUE(callLog().contains(QStringLiteral("MPubService"))) << "QueryJoined logs its calls";
}

// Only direct children of the panel are cleared: the combo keeps its items with index -1, the date
// picker shows blank but keeps its date, and the line edit inside the inner widget is left alone.
TEST_F(ServerTest, ClearInputsClearsTheDirectChildrenOnly) {
    QWidget panel;
    auto* edit = new QLineEdit(QStringLiteral("text"), &panel);
    auto* list = new QComboBox(&panel);
    list->addItems({QStringLiteral("a"), QStringLiteral("b")});
    list->setCurrentIndex(1);
    auto* date = new QDateEdit(QDate(2024, 5, 6), &panel);
    auto* box = new QCheckBox(&panel);
    box->setChecked(true);
    auto* inner = new QWidget(&panel);
    auto* deeper = new QLineEdit(QStringLiteral("kept"), inner);

    ClearInputs(&panel);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(date->text().trimmed().isEmpty()) << date->text().toStdString();
    EXPECT_EQ(date->date(), QDate(2024, 5, 6)) << "the picker keeps its date";
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(deeper->text(), QStringLiteral("kept"));

    // A date set later shows again.
    ASSERT_TRUE(SetDatePickersToServerTime(&panel));
    EXPECT_FALSE(date->text().trimmed().isEmpty());
}

// Blanking must survive the first show. Setting the same date again brings the text back, and an
// Up key steps from the kept date, within 400 days of it. Hiding and showing again keeps a blank
// picker blank, but once a new date is set it stays visible.
TEST(ClearInputs, ABlankDatePickerStaysBlankWhenShownAndShowsItsDateWhenSetOrTouched) {
    helperstest::app();
    QWidget panel;
    auto* date = new QDateEdit(QDate(2024, 5, 6), &panel);
    auto* time = new QDateTimeEdit(QDateTime(QDate(2024, 5, 6), QTime(8, 30)), &panel);
    const QString shown = date->text();
    ClearInputs(&panel);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    EXPECT_EQ(date->text(), QString()) << "still blank once shown";
    EXPECT_EQ(time->text(), QString());
    EXPECT_EQ(time->dateTime(), QDateTime(QDate(2024, 5, 6), QTime(8, 30)));

    // Setting the date it already holds shows it again.
    date->setDate(QDate(2024, 5, 6));
    EXPECT_EQ(date->text(), shown);

    // The operator stepping a blank picker steps from the kept date, which shows.
    ClearInputs(&panel);
    EXPECT_EQ(date->text(), QString());
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_NE(date->date(), QDate(2024, 5, 6));
    EXPECT_LT(std::abs(date->date().daysTo(QDate(2024, 5, 6))), 400) << "stepped from the kept date";
    EXPECT_FALSE(date->text().isEmpty());

    // A blank picker hidden and shown again stays blank; a later change of date shows.
    ClearInputs(&panel);
    panel.hide();
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(time->text(), QString());
    time->setDateTime(QDateTime(QDate(2025, 1, 2), QTime(9, 0)));
    EXPECT_FALSE(time->text().isEmpty());
    panel.hide();
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(time->text().isEmpty()) << "once set, showing the picker keeps its date";
}

// One server reading sets every picker, including those inside the nested group, so begin, end and
// time agree on date and time. The check allows one second either side of the local clock.
TEST_F(ServerTest, SetDatePickersToServerTimeSetsEveryPickerFromOneReading) {
    QWidget form;
    auto* begin = new QDateEdit(QDate(2001, 1, 1), &form);
    auto* group = new QWidget(&form);
    auto* end = new QDateTimeEdit(QDateTime(QDate(2001, 1, 1), QTime(1, 2, 3)), group);
    auto* time = new QTimeEdit(QTime(1, 2, 3), group);

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(SetDatePickersToServerTime(&form));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_GE(end->dateTime(), before);  // the server runs on this machine's clock
    EXPECT_LE(end->dateTime(), after);
    EXPECT_EQ(begin->date(), end->date());
    EXPECT_EQ(time->time(), end->time());
    EXPECT_TRUE(callLog().contains(QStringLiteral("MPubService")));

    // Without a server the pickers stay as they are.
    begin->setDate(QDate(2001, 1, 1));
    // After the connection ends and the address points at port 1, the call returns false and
    // leaves the pickers as they were.
    atmi::tpterm();
    TGloble::addresses().PUBAddr = QStringLiteral("127.0.0.1:1");
    EXPECT_FALSE(SetDatePickersToServerTime(&form));
    EXPECT_EQ(begin->date(), QDate(2001, 1, 1));
}

// With no parent given, the fill replaces the tree's existing items with the types, so the
// left-over item is gone and three remain. Each type carries a TItemData with no children loaded
// yet.
TEST_F(ServerTest, FillOperationTreeTypesThenOperationsOfAType) {
    QTreeWidget tree;
    new QTreeWidgetItem(&tree, QStringList{QStringLiteral("left over")});
    ASSERT_TRUE(FillOperationTree(&tree));
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    QTreeWidgetItem* first = tree.topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("新装类"));
    EXPECT_EQ(tree.topLevelItem(2)->text(0), QStringLiteral("空类"));
    EXPECT_EQ(TreeItemData(first), (TItemData{QStringLiteral("1"), QStringLiteral("新装类"), {}, false, false}));
    EXPECT_EQ(first->data(0, kSelectedImageRole).toInt(), 1);
    EXPECT_EQ(first->childCount(), 0);

    // The first operation filed under another type and back: its row is written anew, and a
    // database may then keep it after the others, as PostgreSQL does; they still come by code.
    server().query("update tpm_oper set oper_type_id = 2 where oper_id = 11");
    server().query("update tpm_oper set oper_type_id = 1 where oper_id = 11");
    // Filling a type loads its operations ordered by code, marks the type loaded and expands it; a
    // second fill adds nothing.
    ASSERT_TRUE(FillOperationTree(&tree, first));
    ASSERT_EQ(first->childCount(), 2);
    EXPECT_EQ(first->child(0)->text(0), QStringLiteral("固话新装"));
    EXPECT_EQ(TreeItemData(first->child(1)),
              (TItemData{QStringLiteral("12"), QStringLiteral("宽带新装"), QStringLiteral("102"), true, true}));
    EXPECT_EQ(first->child(1)->data(0, kSelectedImageRole).toInt(), 1);
    EXPECT_TRUE(TreeItemData(first)->loaded);
    EXPECT_TRUE(first->isExpanded());

    // Filling the same type again does not add its operations twice.
    ASSERT_TRUE(FillOperationTree(&tree, first));
    EXPECT_EQ(first->childCount(), 2);

    // A type with no operations is expanded but stays not loaded.
    QTreeWidgetItem* empty = tree.topLevelItem(2);
    ASSERT_TRUE(FillOperationTree(&tree, empty));
    EXPECT_EQ(empty->childCount(), 0);
    EXPECT_FALSE(TreeItemData(empty)->loaded);
    EXPECT_TRUE(empty->isExpanded());
}
