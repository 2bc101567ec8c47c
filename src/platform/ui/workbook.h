// The report workbook: one sheet of cells that report screens fill cell by cell, show in a
// grid (WorkbookView), print, preview, sort and save (ui/workbookfiles.h).
//
// Rows and columns count from 1. Each cell is empty, a text or a number, and has a format
// (font, borders per side, alignment, word wrap, number format, fill). Row heights are in
// twips (1/20 point), column widths in 1/256 of a character, as spreadsheet files keep them.
// The sheet's extent is its last row and last column: writing beyond them moves them, setting
// them smaller drops the cells (and merged ranges) outside. The limits are those of an Excel 97 sheet.
#pragma once

#include "printing.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <optional>
#include <stdexcept>
#include <vector>

namespace ui {

// Errors of the workbook and its files; text() is for the operator.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

struct CellFont {
    QString name = QStringLiteral("宋体");
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int charset = 134;  // GB2312
    Colour colour = 0;
    bool operator==(const CellFont&) const = default;
};

// Line styles with the numbers spreadsheet files use for them.
enum class LineStyle : quint8 { None = 0, Thin = 1, Medium = 2, Dashed = 3, Dotted = 4, Thick = 5, Double = 6, Hair = 7 };

struct BorderLine {
    LineStyle style = LineStyle::None;
    Colour colour = 0;
    bool operator==(const BorderLine&) const = default;
};

enum class HAlign : quint8 { General = 0, Left = 1, Center = 2, Right = 3 };
enum class VAlign : quint8 { Top = 0, Center = 1, Bottom = 2 };

struct CellFormat {
    CellFont font;
    BorderLine left, right, top, bottom;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    QString numberFormat;  // empty: general ("0.00", "#,##0.00", "0%" ...)
    std::optional<Colour> fill;
    bool operator==(const CellFormat&) const = default;
};

struct CellRange {
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    static CellRange cell(int row, int col) { return {row, col, row, col}; }
    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool intersects(const CellRange& o) const {
        return !(o.row2 < row1 || o.row1 > row2 || o.col2 < col1 || o.col1 > col2);
    }
    int rows() const { return row2 - row1 + 1; }
    int cols() const { return col2 - col1 + 1; }
    bool operator==(const CellRange&) const = default;
};

// The borders of a range: the outline goes round the range, the sides go on every cell of it.
// An unset member leaves those borders as they are.
struct Borders {
    std::optional<BorderLine> outline, left, right, top, bottom;
};

struct SortKey {
    int column = 1;
    bool ascending = true;
};

enum class ClearKind { All, Values, Formats };

class Workbook : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxCols = 256;
    static constexpr int DefaultRowHeight = 300;   // twips
    static constexpr int DefaultColWidth = 2304;   // 9 characters
    static constexpr int MaxTextLength = 32767;

    enum class CellType : quint8 { Empty, Text, Number };

    explicit Workbook(QObject* parent = nullptr);

    // Makes this a copy of other's content (cells, formats, sizes, settings).
    void assign(const Workbook& other);
    // Empties the book: no cells, default sizes and settings.
    void reset();
    // Same cells, formats, sizes and settings.
    bool sameContent(const Workbook& other) const;

    int lastRow() const { return lastRow_; }
    int lastCol() const { return lastCol_; }
    void setLastRow(int row);
    void setLastCol(int col);

    // Cells. Out-of-range positions (row < 1, above MaxRows ...) throw WorkbookError.
    void setText(int row, int col, const QString& text);
    void setNumber(int row, int col, double value);
    void clearCell(int row, int col);
    CellType type(int row, int col) const;
    // The text as shown: a text as it is, a number in its number format.
    QString text(int row, int col) const;
    // The value without format: a text as it is, a number in its shortest form.
    QString value(int row, int col) const;
    double number(int row, int col) const;  // 0 unless a number
    bool isEmpty(int row, int col) const { return type(row, col) == CellType::Empty; }

    const CellFormat& format(int row, int col) const;
    void setFormat(const CellRange& range, const CellFormat& format);
    void setFont(const CellRange& range, const CellFont& font);
    void setAlignment(const CellRange& range, HAlign h, VAlign v);
    void setWordWrap(const CellRange& range, bool wrap);
    void setNumberFormat(const CellRange& range, const QString& numberFormat);
    void setFill(const CellRange& range, std::optional<Colour> fill);
    void setBorder(const CellRange& range, const Borders& borders);
    void clearRange(const CellRange& range, ClearKind kind = ClearKind::All);
    // The format new cells start with.
    const CellFormat& defaultFormat() const { return formats_.front(); }

    int rowHeight(int row) const;  // twips
    void setRowHeight(int row, int twips);
    bool hasCustomHeight(int row) const;
    int colWidth(int col) const;   // 1/256 character
    void setColWidth(int col, int width);
    bool hasCustomWidth(int col) const;

    // Merged cells: the first cell of the range holds the content.
    void mergeCells(const CellRange& range);
    void unmergeCells(const CellRange& range);  // every merge that meets range
    const QList<CellRange>& mergedRanges() const { return merged_; }
    std::optional<CellRange> mergeAt(int row, int col) const;

    void setSelection(const CellRange& range) { selection_ = range; }
    CellRange selection() const { return selection_; }
    // Rows repeated at the top of every printed page; nullopt for none.
    void setPrintTitleRows(std::optional<std::pair<int, int>> rows);
    std::optional<std::pair<int, int>> printTitleRows() const { return titleRows_; }
    // Makes the current selection's rows the print titles.
    void setPrintTitlesFromSelection() { setPrintTitleRows(std::pair{selection_.row1, selection_.row2}); }
    void setPrintOrientation(Orientation o) { orientation_ = o; }
    Orientation printOrientation() const { return orientation_; }
    void setSheetName(const QString& name) { sheetName_ = name; }
    QString sheetName() const { return sheetName_; }
    void setTitle(const QString& title) { title_ = title; }  // the print job's title
    QString title() const { return title_; }

    // Sorts the rows of block by up to three key columns (texts in Chinese collation order,
    // numbers before texts, empty cells last); the whole row of the block moves, formats
    // included. Equal rows keep their order.
    void sortRows(const CellRange& block, const QList<SortKey>& keys);

    // Shown text of a number in a number format.
    static QString formatNumber(double value, const QString& numberFormat);
    // The shortest text of a number that reads back to it, without exponent where sensible.
    static QString shortestNumber(double value);

    // Format table (for writers): every format in use has an index; 0 is the default.
    int formatCount() const { return int(formats_.size()); }
    const CellFormat& formatAt(int index) const { return formats_.at(size_t(index)); }
    int formatIndex(int row, int col) const;
    void setFormatIndex(int row, int col, int index);
    int internFormat(const CellFormat& format);

    // Bumped on every change.
    quint64 revision() const { return revision_; }

signals:
    // Posted once after a run of changes (the grid redraws on it).
    void changed();

private:
    struct Cell {
        QString text;
        double number = 0;
        quint32 format = 0;
        CellType type = CellType::Empty;
    };
    using Row = std::vector<Cell>;

    void check(int row, int col) const;
    void checkRange(const CellRange& r) const;
    Cell& cellRef(int row, int col);
    const Cell* cellPtr(int row, int col) const;
    void touch();
    template <typename F> void modifyFormats(const CellRange& range, F&& change);

    std::vector<Row> rows_;  // index row - 1
    int lastRow_ = 0, lastCol_ = 0;
    std::vector<CellFormat> formats_;
    QHash<QString, int> formatLookup_;
    std::vector<int> rowHeights_;  // 0 = default
    std::vector<int> colWidths_;   // 0 = default
    QList<CellRange> merged_;
    CellRange selection_;
    std::optional<std::pair<int, int>> titleRows_;
    Orientation orientation_ = Orientation::Portrait;
    QString sheetName_ = QStringLiteral("Sheet1");
    QString title_;
    quint64 revision_ = 0;
    bool notifyPending_ = false;
};

}  // namespace ui
