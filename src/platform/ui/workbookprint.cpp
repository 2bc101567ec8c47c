/*
 * Lays out a workbook's used area on printed pages and draws it through a PrintCanvas.
 * paginateWorkbook splits columns into bands that fit the page width, and rows into bands that fit
 * the height less any print title rows repeated above later bands; every column band is paired
 * with every row band. renderWorkbook then passes each page to PagePainter, which draws fills,
 * then texts, then borders, first for the title rows and then for the page's own rows.
 * printWorkbook and previewWorkbook wrap this with the book's orientation and restore the
 * printer's own orientation afterwards, even when rendering throws.
 */
#include "workbookprint.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int kMarginSide = Printing::UnitsPerInch * 3 / 4;  // 0.75 inch
constexpr int kMarginTopBottom = Printing::UnitsPerInch;     // 1 inch
constexpr int kPadding = 4;                                   // inside a cell, units

// Converts a column width to pixels at 96 per inch, then to print units; the integer division
// truncates.
int colUnits(const Workbook& b, int col) { return columnPixels(b.colWidth(col)) * Printing::UnitsPerInch / 96; }
// Row heights are in twips, 1440 per inch, rounded to the nearest print unit.
int rowUnits(const Workbook& b, int row) { return int(std::lround(b.rowHeight(row) * double(Printing::UnitsPerInch) / 1440)); }

// Stroke width in print units: none gives 0, medium 2, thick and double 3, and every other style
// 1.
int lineWidth(LineStyle s) {
    switch (s) {
    case LineStyle::None: return 0;
    case LineStyle::Medium: return 2;
    case LineStyle::Thick:
    case LineStyle::Double: return 3;
    default: return 1;
    }
}

// Copies only name, size, bold, italic and colour; underline and charset are not passed to the
// canvas.
PrintFont printFont(const CellFont& f) {
    PrintFont p;
    p.name = f.name;
    p.points = f.points;
    p.bold = f.bold;
    p.italic = f.italic;
    p.colour = f.colour;
    return p;
}

// Breaks text into lines no wider than width: at line breaks, then after the last blank that
// fits, or between any two characters (Chinese text has no blanks).
QStringList wrapLines(PrintCanvas& canvas, const QString& text, int width) {
    QStringList out;
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        QString rest = para;
        while (!rest.isEmpty()) {
            if (canvas.textWidth(rest) <= width) {
                out << rest;
                break;
            }
            // Each line takes at least one character even if that character alone is wider than
            // width, so the loop always advances.
            int fit = 1;
            while (fit < rest.size() && canvas.textWidth(rest.left(fit + 1)) <= width) ++fit;
            // Keeps a surrogate pair together rather than cutting between its halves.
            if (fit < rest.size() && rest.at(fit - 1).isHighSurrogate()) ++fit;
            int cut = fit;
            // Looks one character past the fit so that a blank right at the break also counts; a
            // blank at position 0 is ignored.
            const int blank = rest.left(fit + 1).lastIndexOf(QLatin1Char(' '));
            if (blank > 0) cut = blank + 1;
            // The blank at the break falls into the cut part and is trimmed away.
            out << rest.left(cut).trimmed();
            rest = rest.mid(cut);
        }
        // An empty paragraph still yields one empty line, so blank lines take vertical space.
        if (para.isEmpty()) out << QString();
    }
    return out;
}

// Drops trailing characters until the text fits, and may return an empty string.
QString fitted(PrintCanvas& canvas, const QString& text, int width) {
    if (canvas.textWidth(text) <= width) return text;
    QString s = text;
    while (!s.isEmpty() && canvas.textWidth(s) > width) s.chop(1);
    return s;
}

// Holds the book and canvas for drawing row bands; a page may call drawRows twice, once for the
// title rows and once for its own rows.
class PagePainter {
public:
    PagePainter(const Workbook& b, PrintCanvas& c) : book(b), canvas(c) {}

    // Draws rows first..last at y; returns the y below them.
    int drawRows(int first, int last, int firstCol, int lastCol, int x0, int y0) {
        // Column positions of this page.
        std::vector<int> colX(size_t(lastCol - firstCol + 2));
        // colX and rowY hold edges: entry i is the left or top edge of the i-th column or row of
        // the band, and the last entry is the far edge.
        colX[0] = x0;
        for (int c = firstCol; c <= lastCol; ++c) colX[size_t(c - firstCol + 1)] = colX[size_t(c - firstCol)] + colUnits(book, c);
        std::vector<int> rowY(size_t(last - first + 2));
        rowY[0] = y0;
        for (int r = first; r <= last; ++r) rowY[size_t(r - first + 1)] = rowY[size_t(r - first)] + rowUnits(book, r);

        // A merged range widens the rect to its far corner, clipped to this band's last row and
        // column.
        auto cellRect = [&](int r, int c, int& x, int& y, int& w, int& h) {
            x = colX[size_t(c - firstCol)];
            y = rowY[size_t(r - first)];
            w = colX[size_t(c - firstCol + 1)] - x;
            h = rowY[size_t(r - first + 1)] - y;
            if (auto m = book.mergeAt(r, c)) {
                const int c2 = std::min(m->col2, lastCol), r2 = std::min(m->row2, last);
                w = colX[size_t(c2 - firstCol + 1)] - x;
                h = rowY[size_t(r2 - first + 1)] - y;
            }
        };

        // Fills.
        for (int r = first; r <= last; ++r)
            for (int c = firstCol; c <= lastCol; ++c) {
                const CellFormat& f = book.format(r, c);
                if (!f.fill) continue;
                // Only the top-left cell of a merged range is filled or drawn, and its rect covers
                // the whole range.
                if (auto m = book.mergeAt(r, c); m && (m->row1 != r || m->col1 != c)) continue;
                int x, y, w, h;
                cellRect(r, c, x, y, w, h);
                canvas.fillRect(x, y, w, h, *f.fill);
            }
        // Texts.
        for (int r = first; r <= last; ++r)
            for (int c = firstCol; c <= lastCol; ++c) {
                if (book.isEmpty(r, c)) continue;
                if (auto m = book.mergeAt(r, c); m && (m->row1 != r || m->col1 != c)) continue;
                int x, y, w, h;
                cellRect(r, c, x, y, w, h);
                drawText(r, c, x, y, w, h, colX, firstCol, lastCol);
            }
        // Borders; the sides inside a merged range are left out.
        for (int r = first; r <= last; ++r)
            for (int c = firstCol; c <= lastCol; ++c) {
                const CellFormat& f = book.format(r, c);
                const int x1 = colX[size_t(c - firstCol)], x2 = colX[size_t(c - firstCol + 1)];
                const int y1 = rowY[size_t(r - first)], y2 = rowY[size_t(r - first + 1)];
                const auto m = book.mergeAt(r, c);
                // inside is true for a side shared by two cells of the same merged range; borders
                // come last so they lie over fills and text.
                auto side = [&](const BorderLine& l, int ax, int ay, int bx, int by, bool inside) {
                    if (l.style == LineStyle::None || inside) return;
                    canvas.drawLine(ax, ay, bx, by, lineWidth(l.style), l.colour);
                };
                side(f.left, x1, y1, x1, y2, m && c > m->col1);
                side(f.right, x2, y1, x2, y2, m && c < m->col2);
                side(f.top, x1, y1, x2, y1, m && r > m->row1);
                side(f.bottom, x1, y2, x2, y2, m && r < m->row2);
            }
        // The bottom edge of the band, where the next band starts.
        return rowY.back();
    }

    void drawText(int r, int c, int x, int y, int w, int h, const std::vector<int>& colX, int firstCol, int lastCol) {
        const CellFormat& f = book.format(r, c);
        canvas.setFont(printFont(f.font));
        const bool isNumber = book.type(r, c) == Workbook::CellType::Number;
        HAlign align = f.hAlign;
        // General alignment puts numbers on the right and text on the left.
        if (align == HAlign::General) align = isNumber ? HAlign::Right : HAlign::Left;
        const QString text = book.text(r, c);
        // The text area inside the padding on both sides, never negative.
        const int inner = std::max(0, w - 2 * kPadding);

        QStringList lines;
        // Wrapping applies only to text; numbers and unwrapped text go on one line, with line
        // breaks turned into blanks.
        if (f.wrap && !isNumber) {
            lines = wrapLines(canvas, text, inner);
        } else {
            QString t = text;
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            int room = inner;
            // Overflow applies only to left-aligned, unmerged cells: it adds the widths of the
            // following empty, unmerged cells on this page until the text fits.
            if (canvas.textWidth(t) > room && align == HAlign::Left && !book.mergeAt(r, c)) {
                // A left-aligned text runs on over empty cells to its right.
                for (int n = c + 1; n <= lastCol && canvas.textWidth(t) > room && book.isEmpty(r, n) && !book.mergeAt(r, n); ++n)
                    room += colX[size_t(n - firstCol + 1)] - colX[size_t(n - firstCol)];
            }
            if (canvas.textWidth(t) > room) {
                // A number that is too wide is shown as a run of # signs, at least one and as many
                // as fit.
                if (isNumber) {
                    t = QStringLiteral("#");
                    while (canvas.textWidth(t + QLatin1Char('#')) <= room) t += QLatin1Char('#');
                } else {
                    t = fitted(canvas, t, room);
                }
            }
            lines << t;
        }
        // All lines share the height of a W in the cell's font.
        const int lineHeight = canvas.textHeight(QStringLiteral("W"));
        const int total = lineHeight * int(lines.size());
        // Top alignment starts half the padding below the cell top; centre and bottom alignment
        // shift the start, and no alignment may start above the cell top.
        int ty = y + kPadding / 2;
        if (f.vAlign == VAlign::Center) ty = y + (h - total) / 2;
        if (f.vAlign == VAlign::Bottom) ty = y + h - total - kPadding / 2;
        ty = std::max(ty, y);
        for (const QString& line : lines) {
            // A line may overhang the cell bottom by at most half a line height; any further lines
            // are dropped.
            if (ty + lineHeight > y + h + lineHeight / 2) break;  // no room left in the cell
            const int tw = canvas.textWidth(line);
            int tx = x + kPadding;
            if (align == HAlign::Right) tx = x + w - kPadding - tw;
            if (align == HAlign::Center) tx = x + (w - tw) / 2;
            // Empty lines only advance the position.
            if (!line.isEmpty()) canvas.textOut(tx, ty, line);
            ty += lineHeight;
        }
    }

    const Workbook& book;
    PrintCanvas& canvas;
};

// Returns the title rows clipped to the last row, or the empty range {0, -1} when none are set or
// they start below the used area.
std::pair<int, int> titleRows(const Workbook& b) {
    auto t = b.printTitleRows();
    if (!t || t->first > b.lastRow()) return {0, -1};
    return {t->first, std::min(t->second, b.lastRow())};
}

}  // namespace

// Converts a width in 1/256 characters to pixels: 2560 gives 2560*7/256 = 70, plus 5, so 75.
int columnPixels(int width256) {
    if (width256 <= 0) return 0;
    return int(width256 * 7 / 256.0 + 5);
}

// Converts twips to pixels at 96 per inch: 300 twips give 20.
int rowPixels(int twips) { return int(std::lround(twips * 96 / 1440.0)); }

std::vector<WorkbookPage> paginateWorkbook(const Workbook& book, int pageWidth, int pageHeight) {
    std::vector<WorkbookPage> pages;
    // An empty used area gives no pages.
    if (book.lastRow() < 1 || book.lastCol() < 1) return pages;
    const int width = std::max(1, pageWidth - 2 * kMarginSide);
    const int height = std::max(1, pageHeight - 2 * kMarginTopBottom);

    std::vector<std::pair<int, int>> colPages;
    for (int c = 1; c <= book.lastCol();) {
        // Each band takes at least one column, even one wider than the page, then adds columns
        // while the total still fits.
        int used = colUnits(book, c), last = c;
        while (last + 1 <= book.lastCol() && used + colUnits(book, last + 1) <= width) used += colUnits(book, ++last);
        colPages.emplace_back(c, last);
        c = last + 1;
    }

    const auto [t1, t2] = titleRows(book);
    int titleHeight = 0;
    for (int r = t1; r <= t2; ++r) titleHeight += rowUnits(book, r);

    std::vector<WorkbookPage> rowPages;
    for (int r = 1; r <= book.lastRow();) {
        WorkbookPage p;
        // Titles go on every row band that starts below the title rows; bands that include the
        // title rows print them as ordinary rows.
        p.titles = t2 >= t1 && r > t2;
        // If the titles are taller than the page, room goes negative, but each band still takes
        // one row.
        int room = height - (p.titles ? titleHeight : 0);
        int used = rowUnits(book, r), last = r;
        while (last + 1 <= book.lastRow() && used + rowUnits(book, last + 1) <= room) used += rowUnits(book, ++last);
        p.firstRow = r;
        p.lastRow = last;
        rowPages.push_back(p);
        r = last + 1;
    }
    // Pages run down all row bands of the first column band before moving to the next column band.
    for (const auto& [c1, c2] : colPages)
        for (WorkbookPage p : rowPages) {
            p.firstCol = c1;
            p.lastCol = c2;
            pages.push_back(p);
        }
    return pages;
}

void renderWorkbook(const Workbook& book, PrintCanvas& canvas) {
    const auto pages = paginateWorkbook(book, canvas.pageWidth(), canvas.pageHeight());
    const auto [t1, t2] = titleRows(book);
    PagePainter painter(book, canvas);
    bool first = true;
    for (const WorkbookPage& p : pages) {
        // newPage is called between pages, not before the first one.
        if (!first) canvas.newPage();
        first = false;
        int y = kMarginTopBottom;
        // The title rows are drawn first, and the page's own rows start below them.
        if (p.titles) y = painter.drawRows(t1, t2, p.firstCol, p.lastCol, kMarginSide, y);
        painter.drawRows(p.firstRow, p.lastRow, p.firstCol, p.lastCol, kMarginSide, y);
    }
}

bool printWorkbook(const Workbook& book, Printing& printer, QWidget* parent, bool showDialog) {
    // A cancelled dialog returns false before the orientation is touched.
    if (showDialog && !printer.printDialog(parent)) return false;
    const Orientation before = printer.orientation();
    printer.setOrientation(book.printOrientation());
    try {
        printer.beginDoc(book.title().isEmpty() ? QStringLiteral("工作簿") : book.title());
        renderWorkbook(book, printer);
        printer.endDoc();
    } catch (...) {
        printer.abort();
        printer.setOrientation(before);
        throw;
    }
    printer.setOrientation(before);
    return true;
}

void previewWorkbook(const Workbook& book, Printing& printer, QWidget* parent) {
    const Orientation before = printer.orientation();
    printer.setOrientation(book.printOrientation());
    try {
        // preview receives the title and a callback that renders the book on whatever canvas it
        // passes.
        printer.preview(parent, book.title().isEmpty() ? QStringLiteral("工作簿") : book.title(),
                        [&book](PrintCanvas& canvas) { renderWorkbook(book, canvas); });
    } catch (...) {
        printer.setOrientation(before);
        throw;
    }
    printer.setOrientation(before);
}

}  // namespace ui
