/*
 * Keeps one sheet as rows of cell vectors that grow only as far as writes reach, each cell holding
 * an index into a table of distinct formats that are deduplicated through a text key. Writers go
 * through cellRef, which checks the position, grows storage and widens the extent. Readers go
 * through cellPtr, which returns null beyond storage, so unwritten cells read as empty with format
 * 0. The range format setters all run through modifyFormats, which copies a cell's format, applies
 * the change and interns the result. Most changes end in touch, which bumps the revision and posts
 * at most one queued changed signal per run of changes.
 */
#include "workbook.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace ui {

namespace {

// Lower-case hex without padding, used only inside keys.
QString colourKey(Colour c) { return QString::number(c, 16); }

// Style number, a colon, then the colour: a thin line of colour 0 gives "1:0".
QString lineKey(const BorderLine& l) { return QString::number(int(l.style)) + QLatin1Char(':') + colourKey(l.colour); }

// One text per distinct format, the key of the format table.
QString formatKey(const CellFormat& f) {
    // The font name and the number format are the only free texts in the key, and a \x1f separator
    // marks where each one ends and begins.
    QString k;
    k.reserve(96);
    k += f.font.name;
    k += QLatin1Char('\x1f');
    k += QString::number(f.font.points);
    k += QLatin1Char(f.font.bold ? 'B' : 'b');
    k += QLatin1Char(f.font.italic ? 'I' : 'i');
    k += QLatin1Char(f.font.underline ? 'U' : 'u');
    k += QString::number(f.font.charset);
    k += QLatin1Char(':');
    k += colourKey(f.font.colour);
    // The four sides always go in left, right, top, bottom order, each written as "|style:colour".
    for (const BorderLine* l : {&f.left, &f.right, &f.top, &f.bottom}) {
        k += QLatin1Char('|');
        k += lineKey(*l);
    }
    k += QLatin1Char('|');
    k += QString::number(int(f.hAlign));
    k += QString::number(int(f.vAlign));
    k += QLatin1Char(f.wrap ? 'W' : 'w');
    k += QLatin1Char('|');
    // colourKey never yields "-", so no fill stays apart from every fill colour.
    k += f.fill ? colourKey(*f.fill) : QStringLiteral("-");
    k += QLatin1Char('\x1f');
    k += f.numberFormat;
    return k;
}

// Row and column go into the message as given, so row 0 reads as 第0行.
QString outOfRange(int row, int col) {
    return QStringLiteral("单元格位置超出范围: 第%1行第%2列").arg(row).arg(col);
}

}  // namespace

Workbook::Workbook(QObject* parent) : QObject(parent) { reset(); }

// Index 0 must always hold the default format, because unstored cells and clearRange rely on it.
// Seeding the lookup makes interning a default format return 0.
void Workbook::reset() {
    rows_.clear();
    lastRow_ = lastCol_ = 0;
    formats_.assign(1, CellFormat{});
    formatLookup_.clear();
    formatLookup_.insert(formatKey(formats_.front()), 0);
    rowHeights_.clear();
    colWidths_.clear();
    merged_.clear();
    selection_ = CellRange{};
    titleRows_.reset();
    orientation_ = Orientation::Portrait;
    sheetName_ = QStringLiteral("Sheet1");
    title_.clear();
    touch();
}

void Workbook::assign(const Workbook& o) {
    // Assigning a book to itself returns without a touch.
    if (&o == this) return;
    // Cells hold indexes into formats_, so the table and its lookup are copied together with the
    // rows.
    rows_ = o.rows_;
    lastRow_ = o.lastRow_;
    lastCol_ = o.lastCol_;
    formats_ = o.formats_;
    formatLookup_ = o.formatLookup_;
    rowHeights_ = o.rowHeights_;
    colWidths_ = o.colWidths_;
    merged_ = o.merged_;
    selection_ = o.selection_;
    titleRows_ = o.titleRows_;
    orientation_ = o.orientation_;
    sheetName_ = o.sheetName_;
    title_ = o.title_;
    touch();
}

bool Workbook::sameContent(const Workbook& o) const {
    // Compares over the extent, not over storage, so a cell written empty with format 0 equals a
    // cell that was never written.
    if (lastRow_ != o.lastRow_ || lastCol_ != o.lastCol_) return false;
    for (int r = 1; r <= lastRow_; ++r) {
        if (rowHeight(r) != o.rowHeight(r) || hasCustomHeight(r) != o.hasCustomHeight(r)) return false;
        for (int c = 1; c <= lastCol_; ++c) {
            if (type(r, c) != o.type(r, c)) return false;
            // A number cell's stored text is ignored, and a text cell's number is ignored.
            if (type(r, c) == CellType::Text && text(r, c) != o.text(r, c)) return false;
            if (type(r, c) == CellType::Number && number(r, c) != o.number(r, c)) return false;
            // Compares format values, not indexes, so books whose format tables differ in order
            // can still be equal.
            if (!(format(r, c) == o.format(r, c))) return false;
        }
    }
    for (int c = 1; c <= lastCol_; ++c)
        if (colWidth(c) != o.colWidth(c) || hasCustomWidth(c) != o.hasCustomWidth(c)) return false;
    // Merges are kept in append order, so both lists are sorted before comparing. revision_ is
    // never part of the comparison.
    auto sorted = [](QList<CellRange> l) {
        std::sort(l.begin(), l.end(), [](const CellRange& a, const CellRange& b) {
            return std::tie(a.row1, a.col1, a.row2, a.col2) < std::tie(b.row1, b.col1, b.row2, b.col2);
        });
        return l;
    };
    return sorted(merged_) == sorted(o.merged_) && selection_ == o.selection_ && titleRows_ == o.titleRows_ &&
           orientation_ == o.orientation_ && sheetName_ == o.sheetName_ && title_ == o.title_;
}

// Collapses a run of changes: a hundred setText calls in one handler raise revision_ by 100 but
// post one changed. The queued call has this as its context, so Qt drops it if the book is
// destroyed first.
void Workbook::touch() {
    ++revision_;
    if (notifyPending_) return;
    notifyPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            notifyPending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

void Workbook::check(int row, int col) const {
    // Valid rows are 1..65536 and valid columns 1..256; 0 is out of range.
    if (row < 1 || row > MaxRows || col < 1 || col > MaxCols) throw WorkbookError(outOfRange(row, col));
}

void Workbook::checkRange(const CellRange& r) const {
    check(r.row1, r.col1);
    check(r.row2, r.col2);
}

void Workbook::setLastRow(int row) {
    // Unlike check, 0 is allowed here and empties the extent.
    if (row < 0 || row > MaxRows) throw WorkbookError(outOfRange(row, 1));
    // Storage only shrinks: raising the last row allocates nothing.
    if (row < int(rows_.size())) rows_.resize(size_t(row));
    // A merge that ends past the new last row is dropped whole, even when it starts above it.
    merged_.removeIf([row](const CellRange& m) { return m.row2 > row; });
    lastRow_ = row;
    touch();
}

void Workbook::setLastCol(int col) {
    if (col < 0 || col > MaxCols) throw WorkbookError(outOfRange(1, col));
    for (Row& r : rows_)
        if (col < int(r.size())) r.resize(size_t(col));
    merged_.removeIf([col](const CellRange& m) { return m.col2 > col; });
    lastCol_ = col;
    touch();
}

// Grows rows_ and this one row just enough, so rows are ragged. Writing (3,5) into an empty book
// makes rows 1 and 2 empty vectors and row 3 five cells long, and sets the extent to 3×5. The
// extent only ever grows here.
Workbook::Cell& Workbook::cellRef(int row, int col) {
    check(row, col);
    if (row > int(rows_.size())) rows_.resize(size_t(row));
    Row& r = rows_[size_t(row - 1)];
    if (col > int(r.size())) r.resize(size_t(col));
    lastRow_ = std::max(lastRow_, row);
    lastCol_ = std::max(lastCol_, col);
    return r[size_t(col - 1)];
}

// Does no range check, so readers such as type(0,0) return empty values instead of throwing.
const Workbook::Cell* Workbook::cellPtr(int row, int col) const {
    if (row < 1 || row > int(rows_.size())) return nullptr;
    const Row& r = rows_[size_t(row - 1)];
    if (col < 1 || col > int(r.size())) return nullptr;
    return &r[size_t(col - 1)];
}

void Workbook::setText(int row, int col, const QString& text) {
    // The length is checked before the position, so an over-long text at a bad position reports
    // its length.
    if (text.size() > MaxTextLength)
        throw WorkbookError(QStringLiteral("单元格文本过长(第%1行第%2列, %3个字符, 最多%4个)")
                                .arg(row)
                                .arg(col)
                                .arg(text.size())
                                .arg(MaxTextLength));
    Cell& c = cellRef(row, col);
    // Empty text still creates storage and extends the extent; the cell's format is kept.
    if (text.isEmpty()) {
        c.type = CellType::Empty;
        c.text.clear();
    } else {
        c.type = CellType::Text;
        c.text = text;
    }
    c.number = 0;
    touch();
}

void Workbook::setNumber(int row, int col, double value) {
    // NaN and infinities are rejected before cellRef, so the book stays unchanged.
    if (!std::isfinite(value)) throw WorkbookError(QStringLiteral("单元格数值无效(第%1行第%2列)").arg(row).arg(col));
    Cell& c = cellRef(row, col);
    c.type = CellType::Number;
    c.number = value;
    c.text.clear();
    touch();
}

void Workbook::clearCell(int row, int col) {
    // Throws on a bad position but never extends the extent. The format stays, and there is no
    // touch when nothing is stored there.
    check(row, col);
    if (cellPtr(row, col)) {
        Cell& c = rows_[size_t(row - 1)][size_t(col - 1)];
        c.type = CellType::Empty;
        c.text.clear();
        c.number = 0;
        touch();
    }
}

Workbook::CellType Workbook::type(int row, int col) const {
    const Cell* c = cellPtr(row, col);
    return c ? c->type : CellType::Empty;
}

QString Workbook::text(int row, int col) const {
    const Cell* c = cellPtr(row, col);
    if (!c) return {};
    switch (c->type) {
    case CellType::Empty: return {};
    case CellType::Text: return c->text;
    // Formatted on every call: 1234.5 under "#,##0.00" reads "1,234.50", while value() gives
    // "1234.5".
    case CellType::Number: return formatNumber(c->number, formats_[c->format].numberFormat);
    }
    return {};
}

QString Workbook::value(int row, int col) const {
    const Cell* c = cellPtr(row, col);
    if (!c) return {};
    if (c->type == CellType::Number) return shortestNumber(c->number);
    return c->text;
}

double Workbook::number(int row, int col) const {
    const Cell* c = cellPtr(row, col);
    return c && c->type == CellType::Number ? c->number : 0;
}

const CellFormat& Workbook::format(int row, int col) const {
    const Cell* c = cellPtr(row, col);
    return formats_[c ? c->format : 0];
}

int Workbook::formatIndex(int row, int col) const {
    const Cell* c = cellPtr(row, col);
    return c ? int(c->format) : 0;
}

void Workbook::setFormatIndex(int row, int col, int index) {
    // The index must already exist in the table.
    if (index < 0 || index >= formatCount()) throw WorkbookError(QStringLiteral("单元格格式编号无效: %1").arg(index));
    cellRef(row, col).format = quint32(index);
    touch();
}

// Equal keys return the existing index. The table never shrinks, so every index handed out stays
// valid, even after no cell uses it.
int Workbook::internFormat(const CellFormat& f) {
    const QString key = formatKey(f);
    auto it = formatLookup_.constFind(key);
    if (it != formatLookup_.constEnd()) return it.value();
    formats_.push_back(f);
    const int index = int(formats_.size()) - 1;
    formatLookup_.insert(key, index);
    return index;
}

// Applies change(format, row, col) to every cell of range; cells that share a format and a
// position class share the work.
template <typename F> void Workbook::modifyFormats(const CellRange& range, F&& change) {
    // The check runs before the early return, so a reversed range with valid corners does nothing,
    // while one with a bad corner throws.
    checkRange(range);
    if (range.row2 < range.row1 || range.col2 < range.col1) return;
    // Maps (old format index, edge bits) to the new index. The format is shifted left 4 bits to
    // leave room for the four edge bits. A 10×10 range of default cells has nine edge classes, so
    // change runs nine times for 100 cells. This is sound because change only uses r and c to
    // compare them with the range's edges.
    QHash<quint64, quint32> done;
    for (int r = range.row1; r <= range.row2; ++r)
        for (int c = range.col1; c <= range.col2; ++c) {
            // Every cell of the range gets storage, and the extent grows to cover the range.
            Cell& cell = cellRef(r, c);
            // Which sides of the range the cell lies on matters for outlines.
            const quint64 edge = (r == range.row1 ? 1u : 0u) | (r == range.row2 ? 2u : 0u) |
                                 (c == range.col1 ? 4u : 0u) | (c == range.col2 ? 8u : 0u);
            const quint64 key = (quint64(cell.format) << 4) | edge;
            auto it = done.constFind(key);
            if (it != done.constEnd()) {
                cell.format = it.value();
                continue;
            }
            CellFormat f = formats_[cell.format];
            change(f, r, c);
            const quint32 index = quint32(internFormat(f));
            done.insert(key, index);
            cell.format = index;
        }
    // A single touch covers the whole range.
    touch();
}

void Workbook::setFormat(const CellRange& range, const CellFormat& format) {
    modifyFormats(range, [&](CellFormat& f, int, int) { f = format; });
}

void Workbook::setFont(const CellRange& range, const CellFont& font) {
    modifyFormats(range, [&](CellFormat& f, int, int) { f.font = font; });
}

void Workbook::setAlignment(const CellRange& range, HAlign h, VAlign v) {
    modifyFormats(range, [&](CellFormat& f, int, int) {
        f.hAlign = h;
        f.vAlign = v;
    });
}

void Workbook::setWordWrap(const CellRange& range, bool wrap) {
    modifyFormats(range, [&](CellFormat& f, int, int) { f.wrap = wrap; });
}

void Workbook::setNumberFormat(const CellRange& range, const QString& numberFormat) {
    modifyFormats(range, [&](CellFormat& f, int, int) { f.numberFormat = numberFormat; });
}

void Workbook::setFill(const CellRange& range, std::optional<Colour> fill) {
    modifyFormats(range, [&](CellFormat& f, int, int) { f.fill = fill; });
}

void Workbook::setBorder(const CellRange& range, const Borders& b) {
    // Per-side lines go on every cell first and the outline after, so the outline wins at the
    // edges. With B2:C3, left thin and outline thick, the B cells get a thick left line and the C
    // cells a thin one.
    modifyFormats(range, [&](CellFormat& f, int r, int c) {
        if (b.left) f.left = *b.left;
        if (b.right) f.right = *b.right;
        if (b.top) f.top = *b.top;
        if (b.bottom) f.bottom = *b.bottom;
        if (b.outline) {
            if (c == range.col1) f.left = *b.outline;
            if (c == range.col2) f.right = *b.outline;
            if (r == range.row1) f.top = *b.outline;
            if (r == range.row2) f.bottom = *b.outline;
        }
    });
}

// Visits only stored cells and never moves the extent. Values keeps formats, Formats keeps
// contents, and All clears both; it touches even when nothing was stored.
void Workbook::clearRange(const CellRange& range, ClearKind kind) {
    checkRange(range);
    const int lastRow = std::min(range.row2, int(rows_.size()));
    for (int r = range.row1; r <= lastRow; ++r) {
        Row& row = rows_[size_t(r - 1)];
        const int lastCol = std::min(range.col2, int(row.size()));
        for (int c = range.col1; c <= lastCol; ++c) {
            Cell& cell = row[size_t(c - 1)];
            if (kind != ClearKind::Formats) {
                cell.type = CellType::Empty;
                cell.text.clear();
                cell.number = 0;
            }
            if (kind != ClearKind::Values) cell.format = 0;
        }
    }
    touch();
}

int Workbook::rowHeight(int row) const {
    // An entry of 0, or no entry, means 300 twips.
    return hasCustomHeight(row) ? rowHeights_[size_t(row - 1)] : DefaultRowHeight;
}

bool Workbook::hasCustomHeight(int row) const {
    return row >= 1 && row <= int(rowHeights_.size()) && rowHeights_[size_t(row - 1)] > 0;
}

void Workbook::setRowHeight(int row, int twips) {
    check(row, 1);
    // 0 is accepted and resets the row to the default, since hasCustomHeight treats 0 as unset.
    if (twips < 0 || twips > 8192) throw WorkbookError(QStringLiteral("行高无效: %1").arg(twips));
    // The rows in between are filled with 0 and so keep the default.
    if (row > int(rowHeights_.size())) rowHeights_.resize(size_t(row), 0);
    rowHeights_[size_t(row - 1)] = twips;
    touch();
}

int Workbook::colWidth(int col) const {
    return hasCustomWidth(col) ? colWidths_[size_t(col - 1)] : DefaultColWidth;
}

bool Workbook::hasCustomWidth(int col) const {
    return col >= 1 && col <= int(colWidths_.size()) && colWidths_[size_t(col - 1)] > 0;
}

void Workbook::setColWidth(int col, int width) {
    check(1, col);
    // Width 0 resets the column to the default of 2304.
    if (width < 0 || width > 65535) throw WorkbookError(QStringLiteral("列宽无效: %1").arg(width));
    if (col > int(colWidths_.size())) colWidths_.resize(size_t(col), 0);
    colWidths_[size_t(col - 1)] = width;
    touch();
}

void Workbook::mergeCells(const CellRange& range) {
    checkRange(range);
    // A reversed range, or a single cell, records no merge.
    if (range.row2 < range.row1 || range.col2 < range.col1) return;
    if (range.rows() == 1 && range.cols() == 1) return;
    // Overlap throws before anything changes, so merges never overlap through this method.
    for (const CellRange& m : merged_)
        if (m.intersects(range))
            throw WorkbookError(QStringLiteral("合并区域与已合并的单元格重叠"));
    merged_.append(range);
    cellRef(range.row2, range.col2);  // the extent covers the merge
    touch();
}

void Workbook::unmergeCells(const CellRange& range) {
    // There is no range check. Any merge that meets range goes whole: unmerging B2 inside A1:C3
    // drops all of A1:C3.
    merged_.removeIf([&](const CellRange& m) { return m.intersects(range); });
    touch();
}

std::optional<CellRange> Workbook::mergeAt(int row, int col) const {
    // Returns the first match in list order.
    for (const CellRange& m : merged_)
        if (m.contains(row, col)) return m;
    return std::nullopt;
}

void Workbook::setPrintTitleRows(std::optional<std::pair<int, int>> rows) {
    if (rows) {
        // A reversed pair such as (5,2) is stored as (2,5).
        if (rows->first > rows->second) std::swap(rows->first, rows->second);
        check(rows->first, 1);
        check(rows->second, 1);
    }
    titleRows_ = rows;
    touch();
}

void Workbook::sortRows(const CellRange& block, const QList<SortKey>& keys) {
    CellRange b = block;
    // The block is clipped to the extent and must keep at least two rows. The keys are checked
    // after clipping, and every key given is used in order.
    b.row2 = std::min(b.row2, lastRow_);
    b.col2 = std::min(b.col2, lastCol_);
    if (b.row1 < 1 || b.col1 < 1 || b.row2 <= b.row1 || b.col2 < b.col1 || keys.isEmpty()) return;
    for (const SortKey& k : keys) check(1, k.column);

    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    const int n = b.rows();
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Ranks numbers 0, texts 1 and empty or missing cells 2. Empty cells are settled before the
    // direction is applied, so they stay last either way. In descending order texts come before
    // numbers.
    auto compareCells = [&](const Cell* x, const Cell* y, bool ascending) -> int {
        const int rx = !x || x->type == CellType::Empty ? 2 : x->type == CellType::Number ? 0 : 1;
        const int ry = !y || y->type == CellType::Empty ? 2 : y->type == CellType::Number ? 0 : 1;
        if (rx == 2 || ry == 2) return rx == ry ? 0 : rx < ry ? -1 : 1;  // empty cells last either way
        int cmp = 0;
        if (rx != ry)
            cmp = rx < ry ? -1 : 1;
        else if (rx == 0)
            cmp = x->number < y->number ? -1 : x->number > y->number ? 1 : 0;
        else
            cmp = collator.compare(x->text, y->text);
        return ascending ? cmp : -cmp;
    };
    // Sorts row offsets rather than rows, and stable_sort keeps ties in their first order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int c) {
        for (const SortKey& k : keys) {
            const int cmp = compareCells(cellPtr(b.row1 + a, k.column), cellPtr(b.row1 + c, k.column), k.ascending);
            if (cmp != 0) return cmp < 0;
        }
        return false;
    });

    // Copies every block row (formats included) before writing back, because writing in place
    // would overwrite rows not yet read. Columns outside the block do not move.
    std::vector<std::vector<Cell>> moved(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int c = b.col1; c <= b.col2; ++c) {
            const Cell* p = cellPtr(b.row1 + order[size_t(i)], c);
            moved[size_t(i)].push_back(p ? *p : Cell{});
        }
    for (int i = 0; i < n; ++i)
        for (int c = b.col1; c <= b.col2; ++c) cellRef(b.row1 + i, c) = std::move(moved[size_t(i)][size_t(c - b.col1)]);
    touch();
}

QString Workbook::shortestNumber(double v) {
    // Both 0 and -0 give "0".
    if (v == 0) return QStringLiteral("0");
    const double a = std::fabs(v);
    // Fixed notation from 1e-6 up to below 1e16: 0.1 gives "0.1". Outside that range 'g' is used,
    // so 1e20 gives "1e+20".
    if (a >= 1e-6 && a < 1e16) return QString::number(v, 'f', QLocale::FloatingPointShortest);
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString Workbook::formatNumber(double value, const QString& numberFormat) {
    // Built once: this runs for every number cell drawn, printed or written.
    static const QRegularExpression digitPlace(QStringLiteral("[0#]"));
    static const QRegularExpression nonZeroDigit(QStringLiteral("[1-9]"));
    // Only the first section counts: "0.00;-0.00" formats negatives with "0.00" too.
    QString fmt = numberFormat.section(QLatin1Char(';'), 0, 0);
    if (fmt.isEmpty() || fmt.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return shortestNumber(value);
    // A format with no 0 or # placeholder, such as "@", falls back to the shortest form.
    const int first = fmt.indexOf(digitPlace);
    if (first < 0) return shortestNumber(value);
    int last = fmt.lastIndexOf(digitPlace);
    // The body runs from the first placeholder to the last, and the rest are literals with quotes
    // and backslashes removed. "¥#,##0.00元" splits into "¥", "#,##0.00" and "元".
    const QString body = fmt.mid(first, last - first + 1);
    auto literal = [](QString s) {
        s.remove(QLatin1Char('"'));
        s.remove(QLatin1Char('\\'));
        return s;
    };
    QString prefix = literal(fmt.left(first));
    QString suffix = literal(fmt.mid(last + 1));
    // Only a % after the body counts: under "0%", 0.256 becomes 25.6 and shows "26%".
    if (suffix.contains(QLatin1Char('%'))) value *= 100;
    const bool grouping = body.contains(QLatin1Char(','));
    const int point = body.indexOf(QLatin1Char('.'));
    // Each 0 or # after the point adds a decimal, so "0.0#" gives 2 places and keeps trailing
    // zeros.
    const int decimals = point < 0 ? 0 : int(body.mid(point + 1).count(digitPlace));
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    // A value that rounds to zero shows no minus sign.
    const bool negative = value < 0 && digits.contains(nonZeroDigit);
    if (grouping) {
        const int dot = digits.indexOf(QLatin1Char('.'));
        int intEnd = dot < 0 ? int(digits.size()) : dot;
        // Inserts from the right of the integer part: "1234567.50" gets commas at 4 then 1, giving
        // "1,234,567.50".
        for (int i = intEnd - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    }
    // The minus sign precedes the prefix: -5 under "¥0" gives "-¥5".
    return (negative ? QStringLiteral("-") : QString()) + prefix + digits + suffix;
}

}  // namespace ui
