/*
 * Converts a workbook to and from two byte forms: tab-separated text, and a JSON document holding
 * cells, formats, sizes, merges, selection and print settings. The writers walk rows 1..lastRow
 * and columns 1..lastCol through the Workbook accessors, and the JSON writer also renumbers
 * formats so that only the used ones are stored. The JSON reader checks every value through small
 * typed readers that throw WorkbookError via bad(). It builds into a scratch Workbook that
 * replaces the caller's only after the whole document has passed. File access is kept to two thin
 * wrappers: one writes through a temporary file and one reads a whole file before parsing.
 */
#include "workbookio.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace ui {

namespace {

// Written as the "format" key and compared exactly on reading; a document with any other value is
// rejected.
const QString kFormatName = QStringLiteral("zorvik-workbook");
// Readers accept files whose version is at most this value and reject higher ones as written by a
// newer version.
constexpr int kFormatVersion = 1;

// Quotes a field only when it holds a tab, CR, LF or double quote, and doubles the inner quotes:
// a"b becomes "a""b". Plain text is written as UTF-8 unchanged.
void appendField(QByteArray& out, const QString& field) {
    if (field.contains(QLatin1Char('\t')) || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) ||
        field.contains(QLatin1Char('"'))) {
        QString q = field;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        out += '"';
        out += q.toUtf8();
        out += '"';
    } else {
        out += field.toUtf8();
    }
}

// A border is stored as a two-element array [style, colour] and read back by lineFrom.
QJsonArray lineJson(const BorderLine& l) { return QJsonArray{int(l.style), qint64(l.colour)}; }

QJsonObject formatJson(const CellFormat& f) {
    QJsonObject font{{QStringLiteral("name"), f.font.name},
                     {QStringLiteral("points"), f.font.points},
                     {QStringLiteral("bold"), f.font.bold},
                     {QStringLiteral("italic"), f.font.italic},
                     {QStringLiteral("underline"), f.font.underline},
                     {QStringLiteral("charset"), f.font.charset},
                     {QStringLiteral("colour"), qint64(f.font.colour)}};
    QJsonObject o{{QStringLiteral("font"), font},
                  {QStringLiteral("left"), lineJson(f.left)},
                  {QStringLiteral("right"), lineJson(f.right)},
                  {QStringLiteral("top"), lineJson(f.top)},
                  {QStringLiteral("bottom"), lineJson(f.bottom)},
                  {QStringLiteral("hAlign"), int(f.hAlign)},
                  {QStringLiteral("vAlign"), int(f.vAlign)},
                  {QStringLiteral("wrap"), f.wrap},
                  {QStringLiteral("numberFormat"), f.numberFormat}};
    // Fill is optional: the key is written only when a fill is set, and formatFrom treats its
    // absence as no fill.
    if (f.fill) o.insert(QStringLiteral("fill"), qint64(*f.fill));
    return o;
}

// Every validation failure ends here, so readNativeData's scratch workbook is abandoned and the
// caller's book stays as it was.
[[noreturn]] void bad(const QString& what) {
    throw WorkbookError(QStringLiteral("文件不是有效的工作簿: %1").arg(what));
}

// Checked readers of the JSON tree.
QJsonObject object(const QJsonValue& v, const char* what) {
    if (!v.isObject()) bad(QString::fromLatin1(what));
    return v.toObject();
}
QJsonArray array(const QJsonValue& v, const char* what) {
    if (!v.isArray()) bad(QString::fromLatin1(what));
    return v.toArray();
}
// Accepts only a JSON number with no fraction inside [lo, hi]: with lo 0 and hi 7, the value 3
// passes, while 2.5, -1 and 8 all throw.
int integer(const QJsonValue& v, const char* what, qint64 lo, qint64 hi) {
    if (!v.isDouble()) bad(QString::fromLatin1(what));
    const double d = v.toDouble();
    if (d != double(qint64(d)) || d < double(lo) || d > double(hi)) bad(QString::fromLatin1(what));
    return int(qint64(d));
}
bool boolean(const QJsonValue& v, const char* what) {
    if (!v.isBool()) bad(QString::fromLatin1(what));
    return v.toBool();
}
QString string(const QJsonValue& v, const char* what) {
    if (!v.isString()) bad(QString::fromLatin1(what));
    return v.toString();
}
// Colours are whole numbers from 0 to 0xFFFFFF.
Colour colour(const QJsonValue& v, const char* what) { return Colour(integer(v, what, 0, 0xFFFFFF)); }

BorderLine lineFrom(const QJsonValue& v) {
    const QJsonArray a = array(v, "border");
    if (a.size() != 2) bad(QStringLiteral("border"));
    // The array must have exactly two entries, and the style must lie in 0..7.
    return BorderLine{LineStyle(integer(a[0], "border style", 0, 7)), colour(a[1], "border colour")};
}

// Every key is required except fill; a missing key reads as an undefined QJsonValue and fails its
// type check.
CellFormat formatFrom(const QJsonValue& v) {
    const QJsonObject o = object(v, "format");
    const QJsonObject font = object(o.value(QStringLiteral("font")), "font");
    CellFormat f;
    f.font.name = string(font.value(QStringLiteral("name")), "font name");
    if (!font.value(QStringLiteral("points")).isDouble()) bad(QStringLiteral("font size"));
    f.font.points = font.value(QStringLiteral("points")).toDouble();
    // Written negated so that anything outside (0, 409] is rejected, zero included.
    if (!(f.font.points > 0 && f.font.points <= 409)) bad(QStringLiteral("font size"));
    f.font.bold = boolean(font.value(QStringLiteral("bold")), "bold");
    f.font.italic = boolean(font.value(QStringLiteral("italic")), "italic");
    f.font.underline = boolean(font.value(QStringLiteral("underline")), "underline");
    f.font.charset = integer(font.value(QStringLiteral("charset")), "charset", 0, 255);
    f.font.colour = colour(font.value(QStringLiteral("colour")), "font colour");
    f.left = lineFrom(o.value(QStringLiteral("left")));
    f.right = lineFrom(o.value(QStringLiteral("right")));
    f.top = lineFrom(o.value(QStringLiteral("top")));
    f.bottom = lineFrom(o.value(QStringLiteral("bottom")));
    // Horizontal alignment takes 0..3 and vertical alignment 0..2; out-of-range numbers are
    // rejected rather than cast.
    f.hAlign = HAlign(integer(o.value(QStringLiteral("hAlign")), "alignment", 0, 3));
    f.vAlign = VAlign(integer(o.value(QStringLiteral("vAlign")), "alignment", 0, 2));
    f.wrap = boolean(o.value(QStringLiteral("wrap")), "wrap");
    f.numberFormat = string(o.value(QStringLiteral("numberFormat")), "number format");
    if (o.contains(QStringLiteral("fill"))) f.fill = colour(o.value(QStringLiteral("fill")), "fill");
    return f;
}

// A range is stored as [row1, col1, row2, col2].
QJsonArray rangeJson(const CellRange& r) { return QJsonArray{r.row1, r.col1, r.row2, r.col2}; }

CellRange rangeFrom(const QJsonValue& v) {
    const QJsonArray a = array(v, "range");
    if (a.size() != 4) bad(QStringLiteral("range"));
    // Each coordinate is checked against the sheet bounds on its own; corner order is not checked
    // here, and the merged-range loop checks it itself.
    CellRange r{integer(a[0], "range", 1, Workbook::MaxRows), integer(a[1], "range", 1, Workbook::MaxCols),
                integer(a[2], "range", 1, Workbook::MaxRows), integer(a[3], "range", 1, Workbook::MaxCols)};
    return r;
}

}  // namespace

// Writes every cell of the used area, empty or not, so each line has lastCol fields: a used area
// of 2 rows by 3 columns gives two lines of three fields with two tabs each, each line ended by CR
// LF. An empty area yields an empty array. valuesOnly picks book.value over the shown text.
QByteArray tabbedText(const Workbook& book, bool valuesOnly) {
    QByteArray out;
    // Only a capacity guess of eight bytes per cell; the output may grow past it.
    out.reserve(book.lastRow() * book.lastCol() * 8);
    for (int r = 1; r <= book.lastRow(); ++r) {
        for (int c = 1; c <= book.lastCol(); ++c) {
            if (c > 1) out += '\t';
            appendField(out, valuesOnly ? book.value(r, c) : book.text(r, c));
        }
        out += "\r\n";
    }
    return out;
}

// Skips empty cells; a cell at row 3, column 2 showing Total yields "R3C2 Total".
QStringList cellListing(const Workbook& book) {
    QStringList lines;
    for (int r = 1; r <= book.lastRow(); ++r)
        for (int c = 1; c <= book.lastCol(); ++c)
            if (!book.isEmpty(r, c)) lines << QStringLiteral("R%1C%2 %3").arg(r).arg(c).arg(book.text(r, c));
    return lines;
}

// A single pass with two flags: quoted holds while inside quotes, and fieldStarted is set once the
// current field has had any character or an opening quote. fieldStarted lets a quoted empty field
// "" at the very end of the input still count as a field.
QList<QStringList> parseTabbedText(const QByteArray& data) {
    const QString text = QString::fromUtf8(data);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote and skips its twin, and a single quote
            // closes the quoting; later characters of that field are taken literally.
            if (ch == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        // A quote opens quoting only at the very start of a field; anywhere else it is an ordinary
        // character.
        if (ch == QLatin1Char('"') && !fieldStarted && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (ch == QLatin1Char('\t')) {
            row << field;
            field.clear();
            fieldStarted = false;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // CR LF counts as one break, and a lone CR or LF also ends a row.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    // A final row without a line break is kept, but a trailing break adds no empty row: "a\tb\r\n"
    // gives the one row [a, b].
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

QByteArray nativeData(const Workbook& book) {
    // Only the formats in use, renumbered in order of first use (the default stays 0).
    QHash<int, int> remap{{0, 0}};
    QJsonArray formats{formatJson(book.formatAt(0))};
    // Returns the stored index and appends the format on first sight: if cells use formats 7, 3, 7
    // in scan order, the array becomes [default, 7, 3] and the cells store 1, 2, 1.
    auto mapped = [&](int index) {
        auto it = remap.constFind(index);
        if (it != remap.constEnd()) return it.value();
        const int n = int(formats.size());
        formats.append(formatJson(book.formatAt(index)));
        remap.insert(index, n);
        return n;
    };

    QJsonArray rows;
    for (int r = 1; r <= book.lastRow(); ++r) {
        QJsonArray cells;
        for (int c = 1; c <= book.lastCol(); ++c) {
            const auto type = book.type(r, c);
            const int fmt = book.formatIndex(r, c);
            // A cell is stored only if it has content or a non-default format; an empty but
            // formatted cell is kept as kind "e" with a null value.
            if (type == Workbook::CellType::Empty && fmt == 0) continue;
            // Each cell is [column, kind, value, format index], the four entries that
            // readNativeData requires.
            QJsonArray cell{c};
            switch (type) {
            case Workbook::CellType::Empty:
                cell << QStringLiteral("e") << QJsonValue();
                break;
            case Workbook::CellType::Text:
                cell << QStringLiteral("t") << book.text(r, c);
                break;
            case Workbook::CellType::Number:
                cell << QStringLiteral("n") << book.number(r, c);
                break;
            }
            cell << mapped(fmt);
            cells.append(cell);
        }
        // Each row is stored as [row number, cells]; rows with no stored cells are left out.
        if (!cells.isEmpty()) rows.append(QJsonArray{r, cells});
    }

    QJsonArray heights, widths, merged;
    // Heights are gathered for rows up to the last row, widths across all MaxCols columns.
    for (int r = 1; r <= book.lastRow(); ++r)
        if (book.hasCustomHeight(r)) heights.append(QJsonArray{r, book.rowHeight(r)});
    for (int c = 1; c <= Workbook::MaxCols; ++c)
        if (book.hasCustomWidth(c)) widths.append(QJsonArray{c, book.colWidth(c)});
    for (const CellRange& m : book.mergedRanges()) merged.append(rangeJson(m));

    QJsonObject root{{QStringLiteral("format"), kFormatName},
                     {QStringLiteral("version"), kFormatVersion},
                     {QStringLiteral("sheet"), book.sheetName()},
                     {QStringLiteral("title"), book.title()},
                     {QStringLiteral("lastRow"), book.lastRow()},
                     {QStringLiteral("lastCol"), book.lastCol()},
                     {QStringLiteral("orientation"), book.printOrientation() == Orientation::Landscape
                                                         ? QStringLiteral("landscape")
                                                         : QStringLiteral("portrait")},
                     {QStringLiteral("selection"), rangeJson(book.selection())},
                     {QStringLiteral("formats"), formats},
                     {QStringLiteral("rowHeights"), heights},
                     {QStringLiteral("colWidths"), widths},
                     {QStringLiteral("merged"), merged},
                     {QStringLiteral("rows"), rows}};
    // Print title rows are written only when set; readNativeData treats this key as optional.
    if (auto t = book.printTitleRows()) root.insert(QStringLiteral("printTitleRows"), QJsonArray{t->first, t->second});
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Everything is built into the local Workbook b and handed to book by assign only at the end, so a
// throw anywhere leaves book untouched.
void readNativeData(Workbook& book, const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    // Rejects unparsable data and any top-level value that is not an object.
    if (doc.isNull() || !doc.isObject()) bad(error.errorString());
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormatName) bad(QStringLiteral("unknown format"));
    // The version must be a whole number in 1..1000 and no greater than kFormatVersion.
    if (integer(root.value(QStringLiteral("version")), "version", 1, 1000) > kFormatVersion)
        bad(QStringLiteral("written by a newer version"));

    Workbook b;
    std::vector<int> formatIndex;
    // formatIndex[i] holds where the file's format i landed after being interned into b.
    for (const QJsonValue& v : array(root.value(QStringLiteral("formats")), "formats"))
        formatIndex.push_back(b.internFormat(formatFrom(v)));
    // An empty list is rejected; files written by nativeData always hold at least the default at
    // index 0.
    if (formatIndex.empty()) bad(QStringLiteral("formats"));

    for (const QJsonValue& rv : array(root.value(QStringLiteral("rows")), "rows")) {
        const QJsonArray row = array(rv, "row");
        if (row.size() != 2) bad(QStringLiteral("row"));
        const int r = integer(row[0], "row number", 1, Workbook::MaxRows);
        // Each cell needs exactly four entries. Kind t takes a string within MaxTextLength, kind n
        // takes a number, and kind e leaves the cell empty and only applies the format.
        for (const QJsonValue& cv : array(row[1], "cells")) {
            const QJsonArray cell = array(cv, "cell");
            if (cell.size() != 4) bad(QStringLiteral("cell"));
            const int c = integer(cell[0], "column", 1, Workbook::MaxCols);
            const QString kind = string(cell[1], "cell kind");
            if (kind == QLatin1String("t")) {
                const QString text = string(cell[2], "text");
                if (text.size() > Workbook::MaxTextLength) bad(QStringLiteral("text too long"));
                b.setText(r, c, text);
            } else if (kind == QLatin1String("n")) {
                if (!cell[2].isDouble()) bad(QStringLiteral("number"));
                b.setNumber(r, c, cell[2].toDouble());
            } else if (kind != QLatin1String("e")) {
                bad(QStringLiteral("cell kind"));
            }
            // The stored format index must point into the file's own formats list; it is then
            // translated into b's index.
            const int f = integer(cell[3], "format", 0, qint64(formatIndex.size()) - 1);
            b.setFormatIndex(r, c, formatIndex[size_t(f)]);
        }
    }
    for (const QJsonValue& v : array(root.value(QStringLiteral("rowHeights")), "row heights")) {
        const QJsonArray a = array(v, "row height");
        if (a.size() != 2) bad(QStringLiteral("row height"));
        // Row heights take 0..8192 and column widths 0..65535.
        b.setRowHeight(integer(a[0], "row", 1, Workbook::MaxRows), integer(a[1], "row height", 0, 8192));
    }
    for (const QJsonValue& v : array(root.value(QStringLiteral("colWidths")), "column widths")) {
        const QJsonArray a = array(v, "column width");
        if (a.size() != 2) bad(QStringLiteral("column width"));
        b.setColWidth(integer(a[0], "column", 1, Workbook::MaxCols), integer(a[1], "column width", 0, 65535));
    }
    for (const QJsonValue& v : array(root.value(QStringLiteral("merged")), "merged")) {
        const CellRange m = rangeFrom(v);
        // Corners must be in order. A range overlapping an earlier merge makes mergeCells throw,
        // which is reported as overlapping merged ranges.
        if (m.row2 < m.row1 || m.col2 < m.col1) bad(QStringLiteral("merged range"));
        try {
            b.mergeCells(m);
        } catch (const WorkbookError&) {
            bad(QStringLiteral("overlapping merged ranges"));
        }
    }
    // Takes the larger of b's current extent and the stored value, so the stored value can widen
    // the used area but never shrink it below the cells already read.
    b.setLastRow(std::max(b.lastRow(), integer(root.value(QStringLiteral("lastRow")), "last row", 0, Workbook::MaxRows)));
    b.setLastCol(std::max(b.lastCol(), integer(root.value(QStringLiteral("lastCol")), "last column", 0, Workbook::MaxCols)));
    b.setSelection(rangeFrom(root.value(QStringLiteral("selection"))));
    if (root.contains(QStringLiteral("printTitleRows"))) {
        const QJsonArray t = array(root.value(QStringLiteral("printTitleRows")), "print titles");
        if (t.size() != 2) bad(QStringLiteral("print titles"));
        // Both title rows must lie in 1..MaxRows.
        b.setPrintTitleRows(std::pair{integer(t[0], "print titles", 1, Workbook::MaxRows),
                                      integer(t[1], "print titles", 1, Workbook::MaxRows)});
    }
    const QString orientation = string(root.value(QStringLiteral("orientation")), "orientation");
    // The orientation must be exactly "portrait" or "landscape".
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        bad(QStringLiteral("orientation"));
    b.setPrintOrientation(orientation == QLatin1String("landscape") ? Orientation::Landscape : Orientation::Portrait);
    b.setSheetName(string(root.value(QStringLiteral("sheet")), "sheet name"));
    b.setTitle(string(root.value(QStringLiteral("title")), "title"));
    book.assign(b);
}

// QSaveFile writes to a temporary file and replaces path only on commit. When any step fails,
// including a short write, the uncommitted file is discarded and path stays as it was.
void writeFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw WorkbookError(QStringLiteral("保存文件失败: %1 (%2)").arg(path, file.errorString()));
}

void readNativeFile(Workbook& book, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("打开文件失败: %1 (%2)").arg(path, file.errorString()));
    // The whole file is read into memory before parsing, so readNativeData always sees complete
    // data.
    readNativeData(book, file.readAll());
}

}  // namespace ui
