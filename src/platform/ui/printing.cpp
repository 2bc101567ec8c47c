/*
 * Implements the recording print service that stands in when no other Printing is installed, and
 * holds the process-wide pointer that printing() and setPrinting() share. Each beginDoc or preview
 * appends a Job to jobs_, with one empty page ready, and marks the recorder active. Drawing calls
 * are then appended as Ops to the last page of the last job until endDoc, abort or the end of the
 * preview closes it. Page sizes and text metrics are computed from fixed formulas rather than a
 * device, so tests can check layouts to the unit.
 */
#include "printing.h"

#include <cmath>

namespace ui {

namespace {
Printing* g_printing = nullptr;

constexpr int A4Length = 2970;  // tenths of a millimetre
constexpr int A4Width = 2100;

// Prefixes each double quote and backslash with a backslash so transcript lines stay parseable,
// e.g. a"b becomes a\"b.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
}  // namespace

Printing& printing() {
    // The fallback recorder is created on first use and then reused, so jobs recorded while
    // nothing is installed accumulate in it.
    static RecordingPrinting fallback;
    return g_printing ? *g_printing : fallback;
}

void setPrinting(Printing* p) { g_printing = p; }

int paperUnits(int tenthsMm) {
    // Converts via inches: tenths of a millimetre over 254, times 180, rounded to nearest; A4 2100
    // × 2970 gives 1488 × 2105 units.
    return int(std::lround(tenthsMm / 254.0 * Printing::UnitsPerInch));
}

QStringList RecordingPrinting::Page::texts() const {
    QStringList out;
    for (const Op& op : ops)
        if (op.kind == Op::Text) out << op.text;
    return out;
}

QStringList RecordingPrinting::Job::texts() const {
    QStringList out;
    for (const Page& p : pages) out << p.texts();
    return out;
}

RecordingPrinting::RecordingPrinting() : printers_{QStringLiteral("Recorder")} {}

QStringList RecordingPrinting::transcript(const Job& job) {
    QStringList lines;
    lines << (job.preview ? QStringLiteral("PREVIEW ") : QStringLiteral("PRINT ")) + job.title;
    for (const Page& page : job.pages)
        for (const Op& op : page.ops) {
            if (op.kind != Op::Text) continue;
            // For example, TEXT 10 20 "a\"b" followed by the font name, 10 and regular; a
            // whole-number point size prints without decimals.
            lines << QStringLiteral("TEXT %1 %2 \"%3\" %4 %5 %6")
                         .arg(op.x)
                         .arg(op.y)
                         .arg(escaped(op.text), op.font.name, QString::number(op.font.points),
                              op.font.bold ? QStringLiteral("bold") : QStringLiteral("regular"));
        }
    return lines;
}

void RecordingPrinting::setCustomPaperSize(int lengthTenthsMm, int widthTenthsMm) {
    // A non-positive value in either dimension clears both, so the default A4 paper is used rather
    // than a half-custom size.
    if (lengthTenthsMm <= 0 || widthTenthsMm <= 0) {
        paperLength_ = paperWidth_ = 0;
        return;
    }
    paperLength_ = lengthTenthsMm;
    paperWidth_ = widthTenthsMm;
}

bool RecordingPrinting::printDialog(QWidget*) {
    ++dialogsShown_;
    return dialogAnswer_;
}

void RecordingPrinting::start(const QString& title, bool preview) {
    Job job;
    job.title = title;
    job.preview = preview;
    job.orientation = orientation_;
    job.paperLength = paperLength_;
    job.paperWidth = paperWidth_;
    // Each job records the page size from the settings current at its start, so later orientation
    // or paper changes do not alter a job already in progress; landscape swaps the two sides.
    const int length = paperUnits(paperLength_ ? paperLength_ : A4Length);
    const int width = paperUnits(paperWidth_ ? paperWidth_ : A4Width);
    job.pageWidth = orientation_ == Orientation::Portrait ? width : length;
    job.pageHeight = orientation_ == Orientation::Portrait ? length : width;
    // The first page exists from the start, so drawing may begin without a newPage call and
    // pageNumber reports 1.
    job.pages.emplace_back();
    jobs_.push_back(std::move(job));
    active_ = true;
}

void RecordingPrinting::finish(bool aborted) {
    active_ = false;
    // The flags are set before the hook runs, so the hook sees whether the job ended normally or
    // was aborted.
    Job& job = jobs_.back();
    job.aborted = aborted;
    job.finished = !aborted;
    if (hook_) hook_(job);
}

void RecordingPrinting::beginDoc(const QString& title) {
    // A second job cannot start while one is open, and an empty printer list fails the same way as
    // setFailOnBegin.
    if (active_) throw PrintError(QStringLiteral("打印作业已在进行中"));
    if (failOnBegin_ || printers_.isEmpty()) throw PrintError(QStringLiteral("打印机不可用"));
    start(title, false);
}

void RecordingPrinting::endDoc() {
    if (!active_) throw PrintError(QStringLiteral("没有进行中的打印作业"));
    finish(false);
}

void RecordingPrinting::abort() {
    if (active_) finish(true);
}

void RecordingPrinting::preview(QWidget*, const QString& title, const Render& render) {
    if (active_) throw PrintError(QStringLiteral("打印作业已在进行中"));
    start(title, true);
    // If render throws, the job is closed as aborted before the exception is rethrown, so the
    // recorder is never left active.
    try {
        render(*this);
    } catch (...) {
        finish(true);
        throw;
    }
    finish(false);
}

// Every drawing call goes through here, so drawing outside a job throws instead of touching a
// closed job.
RecordingPrinting::Job& RecordingPrinting::current() {
    if (!active_) throw PrintError(QStringLiteral("没有进行中的打印作业"));
    return jobs_.back();
}

void RecordingPrinting::textOut(int x, int y, const QString& text) {
    Op op;
    op.kind = Op::Text;
    op.x = x;
    op.y = y;
    op.text = text;
    op.font = font_;
    current().pages.back().ops.push_back(op);
}

void RecordingPrinting::drawLine(int x1, int y1, int x2, int y2, int width, Colour colour) {
    Op op;
    op.kind = Op::Line;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.width = width;
    op.colour = colour;
    current().pages.back().ops.push_back(op);
}

void RecordingPrinting::fillRect(int x, int y, int width, int height, Colour colour) {
    Op op;
    op.kind = Op::Fill;
    op.x = x;
    op.y = y;
    op.x2 = width;
    op.y2 = height;
    op.colour = colour;
    current().pages.back().ops.push_back(op);
}

int RecordingPrinting::textHeight(const QString&) {
    // One em is points × 180 / 72, e.g. 10 points gives 25 units.
    return int(std::lround(font_.points * UnitsPerInch / 72.0));
}

int RecordingPrinting::textWidth(const QString& text) {
    const double em = font_.points * UnitsPerInch / 72.0;
    double w = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // With a 25-unit em, "ab" followed by one CJK character measures 12.5 + 12.5 + 25 = 50; a
        // surrogate pair counts as a single full-width character.
        if (c.isLowSurrogate()) continue;  // counted with its high half
        w += c.unicode() < 0x80 ? em / 2 : em;
    }
    return int(std::lround(w));
}

int RecordingPrinting::pageWidth() {
    // While idle, the size is derived from the current settings, exactly as start would compute
    // it.
    if (active_) return jobs_.back().pageWidth;
    const int length = paperUnits(paperLength_ ? paperLength_ : A4Length);
    const int width = paperUnits(paperWidth_ ? paperWidth_ : A4Width);
    return orientation_ == Orientation::Portrait ? width : length;
}

int RecordingPrinting::pageHeight() {
    if (active_) return jobs_.back().pageHeight;
    const int length = paperUnits(paperLength_ ? paperLength_ : A4Length);
    const int width = paperUnits(paperWidth_ ? paperWidth_ : A4Width);
    return orientation_ == Orientation::Portrait ? length : width;
}

void RecordingPrinting::newPage() { current().pages.emplace_back(); }

int RecordingPrinting::pageNumber() const { return active_ ? int(jobs_.back().pages.size()) : 0; }

}  // namespace ui
