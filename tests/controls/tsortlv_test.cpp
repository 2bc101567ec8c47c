// TSortLV: which columns count as numbers, the orders it gives, directions per column and per
// list, the heading's arrow, and what it leaves alone.
#include "controls/tsortlv.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeWidget>
#include <QWidget>

using controls::TSortLV;

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// A list view "name" in owner with the given rows (each: caption, sub-items ...).
QTreeWidget* listView(QWidget* owner, const QString& name, const QList<QStringList>& rows) {
    auto* list = new QTreeWidget(owner);
    list->setObjectName(name);
    int columns = 1;
    for (const QStringList& r : rows) columns = std::max(columns, int(r.size()));
    list->setColumnCount(columns);
    for (const QStringList& r : rows) new QTreeWidgetItem(list, r);
    return list;
}

QStringList column(const QTreeWidget* list, int c) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(c);
    return out;
}

int image(const QTreeWidget* list, int c) { return list->headerItem()->data(c, TSortLV::kImageRole).toInt(); }

QList<QStringList> oneColumn(const QStringList& values) {
    QList<QStringList> rows;
    for (const QString& v : values) rows << QStringList{v};
    return rows;
}

}  // namespace

TEST(TSortLV, NumbersSortByValueAndAnythingElseMakesTheColumnText) {
    const struct {
        QStringList values, ascending;
        bool text;
    } cases[] = {
        {{"12", "3", "100"}, {"3", "12", "100"}, false},
        {{"12", "3", "1a"}, {"12", "1a", "3"}, true},
        {{"200", "1234567890", "3"}, {"1234567890", "200", "3"}, true},   // ten digits: text
        {{"999999999", "3", "20"}, {"3", "20", "999999999"}, false},      // nine digits: a number
        {{"12", "-3", "5"}, {"-3", "12", "5"}, true},                     // a minus sign: text
        {{"12", "3.5", "5"}, {"12", "3.5", "5"}, true},                   // a decimal point: text
        {{" 7 ", "10", ""}, {" 7 ", "10", ""}, false},                    // blanks around a number
        {{"b", "A", "a", "B"}, {"A", "a", "b", "B"}, true},               // letter case ignored, stable
        {{"张三", "李四", "阿Q", "王五"}, {"阿Q", "李四", "王五", "张三"}, true},  // Chinese by pinyin
        {{"王五", "Wang", "12", "Apple", "阿Q"}, {"12", "阿Q", "王五", "Apple", "Wang"}, true},  // digits, Chinese, Latin
    };
    for (const auto& c : cases) {
        QWidget owner;
        QTreeWidget* list = listView(&owner, "ListView", oneColumn(c.values));
        TSortLV sorter(&owner);
        EXPECT_EQ(TSortLV::ColumnIsText(list, 0), c.text) << c.values.join(',').toStdString();
        sorter.ColumnClick(list, 0);
        EXPECT_EQ(column(list, 0), c.ascending) << c.values.join(',').toStdString();
    }
}

TEST(TSortLV, BlankCellsOfANumberColumnStayLastExceptInTheCaptionColumnDescending) {
    QWidget owner;
    QTreeWidget* list = listView(&owner, "ListView", {{"5", "20"}, {"", ""}, {"30", "4"}, {"7", ""}});
    TSortLV sorter(&owner);
    sorter.ColumnClick(list, 1);
    EXPECT_EQ(column(list, 1), (QStringList{"4", "20", "", ""}));
    sorter.ColumnClick(list, 1);
    EXPECT_EQ(column(list, 1), (QStringList{"20", "4", "", ""}));
    sorter.ColumnClick(list, 0);
    EXPECT_EQ(column(list, 0), (QStringList{"5", "7", "30", ""}));
    sorter.ColumnClick(list, 0);
    EXPECT_EQ(column(list, 0), (QStringList{"", "30", "7", "5"}));
}

TEST(TSortLV, EachColumnAndEachListKeepsItsOwnDirectionAndTheHeadingShowsTheArrow) {
    QWidget owner;
    QTreeWidget* first = listView(&owner, "LVFirst", {{"2", "b"}, {"1", "a"}, {"3", "c"}});
    QTreeWidget* second = listView(&owner, "LVSecond", {{"2"}, {"1"}, {"3"}});
    TSortLV sorter(&owner);
    ASSERT_EQ(sorter.lists().size(), 2u);

    sorter.ColumnClick(first, 0);
    EXPECT_EQ(column(first, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(image(first, 0), TSortLV::kImageAscending);
    EXPECT_EQ(image(first, 1), TSortLV::kNoImage);
    sorter.ColumnClick(first, 0);
    EXPECT_EQ(column(first, 0), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(image(first, 0), TSortLV::kImageDescending);

    // Another column starts ascending and takes the arrow; the first column keeps its turn.
    sorter.ColumnClick(first, 1);
    EXPECT_EQ(column(first, 1), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(image(first, 0), TSortLV::kNoImage);
    EXPECT_EQ(image(first, 1), TSortLV::kImageAscending);
    EXPECT_EQ(sorter.nextDirection(first, 0), 1);

    // The other list has not been touched: its first click sorts ascending.
    sorter.ColumnClick(second, 0);
    EXPECT_EQ(column(second, 0), (QStringList{"1", "2", "3"}));
}

TEST(TSortLV, AClickOnTheHeadingSortsAndKeepsTheSelection) {
    QWidget owner;
    QTreeWidget* list = listView(&owner, "ListView", {{"b"}, {"c"}, {"a"}});
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TSortLV sorter(&owner);
    QTreeWidgetItem* c = list->topLevelItem(1);
    list->setCurrentItem(c);
    list->topLevelItem(0)->setSelected(true);
    emit list->header()->sectionClicked(0);
    EXPECT_EQ(column(list, 0), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(list->currentItem(), c);
    EXPECT_EQ(list->selectedItems().size(), 2);
    EXPECT_TRUE(c->isSelected());
}

TEST(TSortLV, TreesListsMadeLaterAndNewColumnsAreHandled) {
    QWidget owner;
    auto* tree = new QTreeWidget(&owner);
    tree->setHeaderHidden(true);
    new QTreeWidgetItem(tree, QStringList{"b"});
    new QTreeWidgetItem(tree, QStringList{"a"});
    TSortLV sorter(&owner);
    EXPECT_TRUE(sorter.lists().empty());  // a tree is not a list view
    emit tree->header()->sectionClicked(0);
    EXPECT_EQ(column(tree, 0), (QStringList{"b", "a"}));

    // A list made after the sorter keeps its own behaviour until it is attached.
    QTreeWidget* later = listView(&owner, "LVLater", {{"2", "y"}, {"1", "x"}});
    emit later->header()->sectionClicked(0);
    EXPECT_EQ(column(later, 0), (QStringList{"2", "1"}));
    sorter.attach(later);
    sorter.attach(later);
    EXPECT_EQ(sorter.lists().size(), 1u);
    // A column added after attaching starts ascending.
    later->setColumnCount(3);
    later->topLevelItem(0)->setText(2, "9");
    later->topLevelItem(1)->setText(2, "10");
    emit later->header()->sectionClicked(2);
    EXPECT_EQ(column(later, 2), (QStringList{"9", "10"}));
}

TEST(TSortLV, APinnedRowStaysLastAndAmountsSortByValueWhereAsked) {
    QWidget owner;
    QTreeWidget* list = listView(&owner, "ListView", {{"1", "35.5"}, {"2", "-15"}, {"3", "100"}, {"4", ""}, {"合计", "120.5"}});
    list->topLevelItem(4)->setData(0, TSortLV::kPinnedRole, true);
    TSortLV sorter(&owner);
    // The pinned "合计" leaves the caption column a number column.
    EXPECT_FALSE(TSortLV::ColumnIsText(list, 0));
    sorter.ColumnClick(list, 0);
    sorter.ColumnClick(list, 0);
    EXPECT_EQ(column(list, 0), (QStringList{"4", "3", "2", "1", "合计"}));
    // Without decimal numbers the amounts are text; with them, values.
    EXPECT_TRUE(TSortLV::ColumnIsText(list, 1));
    sorter.setDecimalNumbers(list);
    EXPECT_FALSE(TSortLV::ColumnIsText(list, 1, true));
    sorter.ColumnClick(list, 1);
    EXPECT_EQ(column(list, 1), (QStringList{"-15", "35.5", "100", "", "120.5"}));
    sorter.ColumnClick(list, 1);
    EXPECT_EQ(column(list, 1), (QStringList{"100", "35.5", "-15", "", "120.5"}));
    // A value that is not an amount still makes the column text.
    list->topLevelItem(0)->setText(1, "35.5.1");
    EXPECT_TRUE(TSortLV::ColumnIsText(list, 1, true));
    list->topLevelItem(0)->setText(1, "1.");
    EXPECT_TRUE(TSortLV::ColumnIsText(list, 1, true));
}
