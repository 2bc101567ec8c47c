// TSortLV: click-to-sort columns for the report-style list views of a screen.
//
// A screen creates one sorter with itself as owner once its list views exist (at show time);
// the sorter attaches to every QTreeWidget of the screen that shows its header (a list view;
// a tree with its header hidden is left alone) and sorts on a click on a column heading:
//
//   - a column holds numbers when every non-blank value (trimmed) is 1 to 9 digits 0-9;
//     a value with any other character (minus sign, decimal point, letter) or of ten
//     characters or more makes the whole column text;
//   - numbers compare by value; blank cells of a number column stay at the bottom in both
//     directions (in the caption column, descending puts them on top, as the screens always
//     had it);
//   - text compares in the Chinese collation of the system (QCollator, locale zh_CN, letter
//     case ignored): digits first, then Chinese characters by their pinyin, then Latin
//     letters ("12", "阿Q", "王五", "Apple", "Wang");
//   - the first click on a column sorts it ascending, each further click on the same column
//     reverses it; each column of each list keeps its own direction;
//   - the sorted column's heading shows an arrow (image 3 after an ascending sort, 4 after a
//     descending one); the other headings show none.
//
// Rows keep their selection and the current row. The sorter belongs to its owner (a QObject
// child) and goes with it; nothing is shared between screens.
//
// Two things a screen may ask for:
//   - a row whose caption carries kPinnedRole = true (a "合计" row under a list) stays at the
//     bottom whatever the sort, and takes no part in deciding whether a column holds numbers;
//   - setDecimalNumbers(list): amounts such as "35.5" and "-15" count as numbers in that list
//     (an optional minus sign, digits, an optional point with digits), so amount columns
//     sort by value.
//
// Each sort reads every row's value once and sorts by the values read (numbers parsed, texts
// by their collation keys), then takes the rows out and puts them back in their new order in
// one step each. A list whose rows are held by a model of its own (a QTreeView over a model
// that is also a TSortableRows, see below) is reordered by its model in one step: that is
// what a list of many rows (the list queries') uses, so that a click on 100,000 rows is quick.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QCollator;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace controls {

// The rows of a list model that TSortLV may read and reorder directly (row r, column c;
// column 0 is the caption).
class TSortableRows {
public:
    virtual ~TSortableRows() = default;
    virtual int sortRowCount() const = 0;
    // The text of a cell, valid until the rows change.
    virtual QStringView sortText(int row, int column) const = 0;
    // A row that stays at the bottom (a totals row).
    virtual bool sortPinned(int row) const = 0;
    // Puts the rows in the order given (order[i] is the row that comes i-th), keeping the
    // selection and the current row with their rows.
    virtual void reorderRows(const std::vector<int>& order) = 0;
};

class TSortLV : public QObject {
    Q_OBJECT
public:
    // The arrow image indexes of a sorted column's heading.
    static constexpr int kNoImage = -1;
    static constexpr int kImageAscending = 3;
    static constexpr int kImageDescending = 4;
    // The role of a heading's data that holds its image index (kNoImage, 3 or 4).
    static constexpr int kImageRole = Qt::UserRole + 40;
    // The role of a row's caption data that pins the row at the bottom.
    static constexpr int kPinnedRole = Qt::UserRole + 41;

    // Attaches to every list view of owner (see above).
    explicit TSortLV(QWidget* owner);
    ~TSortLV() override;

    // Attaches a list view created later (another screen's list, a list built at run time).
    // Attaching one twice does nothing.
    void attach(QTreeWidget* list);
    // Attaches a list view over a model that is a TSortableRows (nothing happens for another).
    void attach(QTreeView* list);
    // The QTreeWidget list views attached, in the order they were found.
    std::vector<QTreeWidget*> lists() const;

    // What a click on the column's heading does: sorts list by column in the column's next
    // direction and turns the direction round. Lists not attached are left alone.
    void ColumnClick(QTreeView* list, int column);

    // The direction the next click on the column sorts in: 1 ascending, -1 descending.
    int nextDirection(const QTreeView* list, int column) const;

    // True when the column holds text (see above), false when it holds numbers.
    static bool ColumnIsText(const QTreeWidget* list, int column, bool decimalNumbers = false);

    // Amounts with a sign or decimals count as numbers in list (see above).
    void setDecimalNumbers(QTreeView* list, bool on = true);

private:
    struct TLVSortState {
        QPointer<QTreeView> list;
        QString name;
        std::vector<int> directions;  // one per column: 1 next sort ascending, -1 descending
        bool decimal = false;         // amounts with sign and decimals are numbers
    };

    TLVSortState* stateOf(const QTreeView* list);
    const TLVSortState* stateOf(const QTreeView* list) const;
    void hook(QTreeView* list, int columns);
    // The order of the rows for a sort of column in direction d: values of the rows (blank
    // for pinned ones) and which are pinned.
    std::vector<int> order(const std::vector<QStringView>& values, const std::vector<char>& pinned, int column, int d,
                           bool decimal) const;
    void Sort(TLVSortState& state, int column);

    std::vector<TLVSortState> states_;
    QCollator* collator_;
};

}  // namespace controls
