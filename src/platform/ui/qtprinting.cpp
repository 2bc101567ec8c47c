/*
 * Provides the two device-backed print services, the system printer and PDF files in a directory,
 * plus the function that picks between them at start-up. Both derive from PainterPrinting, which
 * forwards every drawing call to a PainterCanvas existing only between beginDoc and endDoc or
 * abort. Each subclass opens a QPainter on its device, calls startCanvas, and on ending calls
 * stopCanvas before ending the painter. The canvas scales printer units by the device resolution,
 * so layouts drawn at 180 units an inch land at the same physical size on either device.
 */
#include "qtprinting.h"

#include "filedialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <functional>
#include <mutex>

namespace ui {

namespace {

QColor qcolour(Colour c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }

QPageSize pageSize(int lengthTenthsMm, int widthTenthsMm) {
    // A non-positive side means the default paper, matching the 0, 0 convention of
    // setCustomPaperSize.
    if (lengthTenthsMm <= 0 || widthTenthsMm <= 0) return QPageSize(QPageSize::A4);
    // QPageSize takes width then height, so the paper length is passed second; ExactMatch keeps
    // the size as given instead of snapping to a near standard size.
    return QPageSize(QSizeF(widthTenthsMm / 10.0, lengthTenthsMm / 10.0), QPageSize::Millimeter,
                     QStringLiteral("Custom"), QPageSize::ExactMatch);
}

QPageLayout::Orientation qtOrientation(Orientation o) {
    return o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QString safeFileName(const QString& title) {
    QString out;
    // Control characters and characters reserved in file names become underscores, then the result
    // is trimmed and cut to 80 characters.
    for (QChar c : title) out += (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QLatin1Char('_') : c;
    out = out.trimmed();
    return out.left(80);
}

}  // namespace

// Draws on a QPainter in printer units: coordinates and sizes are scaled by the device's
// resolution over 180; fonts keep their point sizes.
class PainterCanvas : public PrintCanvas {
public:
    // For a 1200 dpi device scale_ is about 6.67, so 180 printer units span 1200 dots.
    PainterCanvas(QPainter* painter, QPagedPaintDevice* device, std::function<bool()> nextPage)
        : painter_(painter), device_(device), nextPage_(std::move(nextPage)),
          scale_(device->logicalDpiX() / double(Printing::UnitsPerInch)) {}

    void setFont(const PrintFont& f) override {
        font_ = f;
        QFont q(f.name);
        // A non-positive point size falls back to 10 points so the painter never gets an invalid
        // font.
        q.setPointSizeF(f.points > 0 ? f.points : 10);
        q.setBold(f.bold);
        q.setItalic(f.italic);
        painter_->setFont(q);
    }
    PrintFont font() const override { return font_; }

    void textOut(int x, int y, const QString& text) override {
        QFontMetricsF fm(painter_->font(), device_);
        painter_->setPen(qcolour(font_.colour));
        // The painter places text by its baseline, while the interface places it by the top of the
        // line, so the font ascent is added to y.
        painter_->drawText(QPointF(x * scale_, y * scale_ + fm.ascent()), text);
    }
    void drawLine(int x1, int y1, int x2, int y2, int width, Colour colour) override {
        QPen pen(qcolour(colour));
        // The pen is at least one device dot wide, so a width of 0 still draws a visible line.
        pen.setWidthF(std::max(1.0, width * scale_));
        pen.setCapStyle(Qt::SquareCap);
        painter_->setPen(pen);
        painter_->drawLine(QPointF(x1 * scale_, y1 * scale_), QPointF(x2 * scale_, y2 * scale_));
    }
    void fillRect(int x, int y, int width, int height, Colour colour) override {
        painter_->fillRect(QRectF(x * scale_, y * scale_, width * scale_, height * scale_), qcolour(colour));
    }
    int textWidth(const QString& text) override {
        // Device measurements are divided back by the scale and rounded, so callers get printer
        // units.
        return int(std::lround(QFontMetricsF(painter_->font(), device_).horizontalAdvance(text) / scale_));
    }
    int textHeight(const QString&) override {
        return int(std::lround(QFontMetricsF(painter_->font(), device_).height() / scale_));
    }
    // The page size is truncated, not rounded, after converting back to printer units.
    int pageWidth() override { return int(device_->width() / scale_); }
    int pageHeight() override { return int(device_->height() / scale_); }
    void newPage() override {
        // The font is re-set on the painter after the page break, and the page count only advances
        // once the device accepts the new page.
        if (!nextPage_()) throw PrintError(QStringLiteral("无法开始新的一页"));
        ++page_;
        setFont(font_);
    }
    int pageNumber() const override { return page_; }

private:
    QPainter* painter_;
    QPagedPaintDevice* device_;
    std::function<bool()> nextPage_;
    double scale_;
    PrintFont font_;
    // Counting starts at 1 because the first page is open as soon as the canvas exists.
    int page_ = 1;
};

void registerFontSubstitutes() {
    static std::once_flag once;
    // Runs once per process; each of the four listed family names that is not installed is mapped
    // to one fixed installed family, so layouts naming them still get CJK glyphs.
    std::call_once(once, [] {
        const QString standIn = QStringLiteral("WenQuanYi Micro Hei");
        for (const QString& song : {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"),
                                    QStringLiteral("NSimSun")})
            if (!QFontDatabase::hasFamily(song)) QFont::insertSubstitution(song, standIn);
    });
}

// ---- PainterPrinting ----

PainterPrinting::PainterPrinting() { registerFontSubstitutes(); }
PainterPrinting::~PainterPrinting() = default;

PainterCanvas& PainterPrinting::canvas() {
    // Drawing and measuring outside a job throw, while the page size and page number calls below
    // have idle answers instead.
    if (!canvas_) throw PrintError(QStringLiteral("没有进行中的打印作业"));
    return *canvas_;
}

void PainterPrinting::startCanvas(QPainter* painter, QPagedPaintDevice* device) {
    canvas_ = std::make_unique<PainterCanvas>(painter, device, [device] { return device->newPage(); });
    // The font chosen while idle is applied to the new canvas, so a font set before beginDoc holds
    // for the job.
    canvas_->setFont(font_);
}

void PainterPrinting::stopCanvas() { canvas_.reset(); }

void PainterPrinting::setFont(const PrintFont& font) {
    font_ = font;
    // The font is kept on this object too, so it survives the end of the canvas and carries into
    // the next job.
    if (canvas_) canvas_->setFont(font);
}
void PainterPrinting::textOut(int x, int y, const QString& text) { canvas().textOut(x, y, text); }
void PainterPrinting::drawLine(int x1, int y1, int x2, int y2, int width, Colour colour) {
    canvas().drawLine(x1, y1, x2, y2, width, colour);
}
void PainterPrinting::fillRect(int x, int y, int width, int height, Colour colour) {
    canvas().fillRect(x, y, width, height, colour);
}
int PainterPrinting::textWidth(const QString& text) { return canvas().textWidth(text); }
int PainterPrinting::textHeight(const QString& text) { return canvas().textHeight(text); }
int PainterPrinting::pageWidth() { return canvas_ ? canvas_->pageWidth() : idlePageSize().width(); }
int PainterPrinting::pageHeight() { return canvas_ ? canvas_->pageHeight() : idlePageSize().height(); }
void PainterPrinting::newPage() { canvas().newPage(); }
int PainterPrinting::pageNumber() const { return canvas_ ? canvas_->pageNumber() : 0; }

// ---- QtPrinting ----

QtPrinting::QtPrinting() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
QtPrinting::~QtPrinting() {
    // An unfinished job is aborted on destruction instead of being sent half-drawn.
    if (painter_ && painter_->isActive()) abort();
}

QStringList QtPrinting::printerNames() { return QPrinterInfo::availablePrinterNames(); }

void QtPrinting::setOrientation(Orientation o) { printer_->setPageOrientation(qtOrientation(o)); }

Orientation QtPrinting::orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? Orientation::Landscape
                                                                          : Orientation::Portrait;
}

void QtPrinting::setCustomPaperSize(int lengthTenthsMm, int widthTenthsMm) {
    printer_->setPageSize(pageSize(lengthTenthsMm, widthTenthsMm));
}

bool QtPrinting::printDialog(QWidget* parent) {
    QPrintDialog dialog(printer_.get(), parent);
    return dialog.exec() == QDialog::Accepted;
}

QSize QtPrinting::idlePageSize() const {
    const QRectF r = printer_->pageLayout().paintRect(QPageLayout::Inch);
    // The printable area in inches, excluding the printer's margins, is converted to units and
    // truncated.
    return QSize(int(r.width() * UnitsPerInch), int(r.height() * UnitsPerInch));
}

void QtPrinting::beginDoc(const QString& title) {
    if (printing()) throw PrintError(QStringLiteral("打印作业已在进行中"));
    // Only native output needs an installed printer; other output formats go ahead without one.
    if (printer_->outputFormat() == QPrinter::NativeFormat && !printer_->isValid())
        throw PrintError(QStringLiteral("系统未安装任何打印机!"));
    printer_->setDocName(title);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        // On failure the painter is dropped, so no half-started job remains and a later beginDoc
        // may try again.
        painter_.reset();
        throw PrintError(QStringLiteral("无法开始打印作业: %1").arg(title));
    }
    startCanvas(painter_.get(), printer_.get());
}

void QtPrinting::endDoc() {
    if (!printing()) throw PrintError(QStringLiteral("没有进行中的打印作业"));
    // The canvas holds a raw pointer to the painter, so it is discarded before the painter is
    // ended and destroyed.
    stopCanvas();
    const bool ok = painter_->end();
    painter_.reset();
    if (!ok) throw PrintError(QStringLiteral("打印失败"));
}

void QtPrinting::abort() {
    if (!painter_) return;
    stopCanvas();
    // The printer is told to abort before the painter ends, so ending the painter does not
    // complete the job.
    printer_->abort();
    painter_->end();
    painter_.reset();
}

void QtPrinting::preview(QWidget* parent, const QString& title, const Render& render) {
    if (printing()) throw PrintError(QStringLiteral("打印作业已在进行中"));
    printer_->setDocName(title);
    QPrintPreviewDialog dialog(printer_.get(), parent);
    dialog.setWindowTitle(title);
    // The dialog may ask for pages more than once; each request gets a fresh painter and canvas
    // with the current font. render is captured by reference, which holds because exec blocks
    // inside this call.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this, &render](QPrinter* p) {
        QPainter painter(p);
        PainterCanvas c(&painter, p, [p] { return p->newPage(); });
        c.setFont(font_);
        render(c);
    });
    dialog.exec();
}

// ---- PdfPrinting ----

PdfPrinting::PdfPrinting(const QString& directory) : directory_(directory) {}
PdfPrinting::~PdfPrinting() {
    if (painter_) abort();
}

QStringList PdfPrinting::printerNames() { return {QStringLiteral("PDF")}; }

void PdfPrinting::setCustomPaperSize(int lengthTenthsMm, int widthTenthsMm) {
    // Either non-positive side resets both to 0, the A4 default.
    if (lengthTenthsMm <= 0 || widthTenthsMm <= 0) lengthTenthsMm = widthTenthsMm = 0;
    paperLength_ = lengthTenthsMm;
    paperWidth_ = widthTenthsMm;
}

bool PdfPrinting::printDialog(QWidget*) { return true; }

QSize PdfPrinting::idlePageSize() const {
    QSizeF mm = pageSize(paperLength_, paperWidth_).size(QPageSize::Millimeter);
    if (orientation_ == Orientation::Landscape) mm.transpose();
    // A4 is 210 × 297 mm, giving 1488 × 2104 units after truncation; paperUnits rounds the same
    // length to 2105. Landscape swaps the sides first.
    return QSize(int(mm.width() / 25.4 * UnitsPerInch), int(mm.height() / 25.4 * UnitsPerInch));
}

void PdfPrinting::beginDoc(const QString& title) {
    if (printing()) throw PrintError(QStringLiteral("打印作业已在进行中"));
    if (!QDir().mkpath(directory_)) throw PrintError(QStringLiteral("无法创建打印输出目录: %1").arg(directory_));
    const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
                         QLatin1Char(' ') + safeFileName(title);
    QString path = QDir(directory_).filePath(stem + QStringLiteral(".pdf"));
    // An existing file of the same name gets " (2)", then " (3)" and so on appended to the stem.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(directory_).filePath(stem + QStringLiteral(" (%1).pdf").arg(n));
    {
        // Make sure the file can be written before Qt's writer silently fails on it.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw PrintError(QStringLiteral("无法写入打印输出文件: %1 (%2)").arg(path, probe.errorString()));
    }
    writer_ = std::make_unique<QPdfWriter>(path);
    // The writer's resolution is set to 180 dpi, so the canvas scale comes out at 1 and printer
    // units map directly onto the page.
    writer_->setResolution(UnitsPerInch);
    writer_->setTitle(title);
    writer_->setCreator(QStringLiteral("zorvik"));
    // Zero margins make the printable area the whole paper, in line with idlePageSize.
    writer_->setPageLayout(QPageLayout(pageSize(paperLength_, paperWidth_), qtOrientation(orientation_), QMarginsF()));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) {
        painter_.reset();
        writer_.reset();
        // The file created by the probe is removed so a failed start leaves nothing behind.
        QFile::remove(path);
        throw PrintError(QStringLiteral("无法写入打印输出文件: %1").arg(path));
    }
    currentFile_ = path;
    startCanvas(painter_.get(), writer_.get());
}

void PdfPrinting::endDoc() {
    if (!printing()) throw PrintError(QStringLiteral("没有进行中的打印作业"));
    stopCanvas();
    const bool ok = painter_->end();
    painter_.reset();
    writer_.reset();
    // A failed write deletes the incomplete file; only a successful one becomes lastFile_ and is
    // passed to announceFileWritten.
    if (!ok) {
        QFile::remove(currentFile_);
        throw PrintError(QStringLiteral("无法写入打印输出文件: %1").arg(currentFile_));
    }
    lastFile_ = currentFile_;
    announceFileWritten(lastFile_);
}

void PdfPrinting::abort() {
    if (!painter_) return;
    stopCanvas();
    painter_->end();
    painter_.reset();
    writer_.reset();
    // An aborted job leaves no PDF behind.
    QFile::remove(currentFile_);
}

void PdfPrinting::preview(QWidget*, const QString& title, const Render& render) {
    // The preview is written as an ordinary PDF job under a marked title; render draws on this
    // object, so it uses the job's canvas.
    beginDoc(title + QStringLiteral(" (预览)"));
    try {
        render(*this);
    } catch (...) {
        abort();
        throw;
    }
    endDoc();
}

// ---- choosing the service ----

QString pdfOutputDirectory(const QString& configuredDir) {
    // A non-blank environment value overrides the configured directory; both are trimmed.
    const QString fromEnvironment = qEnvironmentVariable(kPdfDirVariable);
    if (!fromEnvironment.trimmed().isEmpty()) return fromEnvironment.trimmed();
    return configuredDir.trimmed();
}

Printing& installPrinting(const QString& configuredDir) {
    static std::unique_ptr<Printing> installed;
    const QString dir = pdfOutputDirectory(configuredDir);
    std::unique_ptr<Printing> next;
    // An empty directory selects the real printer; any directory selects PDF output.
    if (dir.isEmpty())
        next = std::make_unique<QtPrinting>();
    else
        next = std::make_unique<PdfPrinting>(dir);
    // The new service is installed before the old one is released by the assignment below, so the
    // global pointer never refers to a destroyed object.
    setPrinting(next.get());
    installed = std::move(next);
    return *installed;
}

}  // namespace ui
