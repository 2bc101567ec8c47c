// The print layer on Qt: the real printer (Qt print support) and PDF files in a directory.
// Both draw with QPainter at 180 units an inch whatever the device resolution, and both print
// "宋体" (and "SimSun", "新宋体") with WenQuanYi Micro Hei where the system has no such font.
#pragma once

#include "printing.h"

#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QPdfWriter;

namespace ui {

class PainterCanvas;

// What the real printer and the PDF printer share: the canvas of the running job.
class PainterPrinting : public Printing {
public:
    PainterPrinting();
    ~PainterPrinting() override;

    void setFont(const PrintFont& font) override;
    PrintFont font() const override { return font_; }
    void textOut(int x, int y, const QString& text) override;
    void drawLine(int x1, int y1, int x2, int y2, int width = 1, Colour colour = 0) override;
    void fillRect(int x, int y, int width, int height, Colour colour) override;
    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;
    int pageWidth() override;
    int pageHeight() override;
    void newPage() override;
    int pageNumber() const override;
    bool printing() const override { return canvas_ != nullptr; }

protected:
    // Starts drawing on device (already begun by painter); newPage asks the device for a page.
    void startCanvas(QPainter* painter, QPagedPaintDevice* device);
    void stopCanvas();
    PainterCanvas& canvas();
    // Page size in units when no job runs.
    virtual QSize idlePageSize() const = 0;

    PrintFont font_;
    std::unique_ptr<PainterCanvas> canvas_;
};

class QtPrinting : public PainterPrinting {
public:
    QtPrinting();
    ~QtPrinting() override;

    QStringList printerNames() override;
    void setOrientation(Orientation o) override;
    Orientation orientation() const override;
    void setCustomPaperSize(int lengthTenthsMm, int widthTenthsMm) override;
    bool printDialog(QWidget* parent) override;
    void beginDoc(const QString& title) override;
    void endDoc() override;
    void abort() override;
    void preview(QWidget* parent, const QString& title, const Render& render) override;

protected:
    QSize idlePageSize() const override;

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
};

// Every job becomes one PDF file in the directory (created when missing), named after the
// time and the job title: "20240131-142501-123 打印用户 01 月发票.pdf". Previews are written the
// same way with " (预览)" after the title. The printer list holds one entry, "PDF".
class PdfPrinting : public PainterPrinting {
public:
    explicit PdfPrinting(const QString& directory);
    ~PdfPrinting() override;

    QString directory() const { return directory_; }
    // The file of the last finished job or preview.
    QString lastFile() const { return lastFile_; }

    QStringList printerNames() override;
    void setOrientation(Orientation o) override { orientation_ = o; }
    Orientation orientation() const override { return orientation_; }
    void setCustomPaperSize(int lengthTenthsMm, int widthTenthsMm) override;
    bool printDialog(QWidget* parent) override;
    void beginDoc(const QString& title) override;
    void endDoc() override;
    void abort() override;
    void preview(QWidget* parent, const QString& title, const Render& render) override;

protected:
    QSize idlePageSize() const override;

private:
    QString directory_;
    QString lastFile_;
    QString currentFile_;
    Orientation orientation_ = Orientation::Portrait;
    int paperLength_ = 0, paperWidth_ = 0;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
};

// The environment variable that sends all printing to PDF files in the directory it names.
inline constexpr const char* kPdfDirVariable = "ZORVIK_PRINT_PDF_DIR";

// The PDF directory in force: the environment variable when set and not empty, else
// configuredDir (the [PRINT] PdfDir key of Config.ini), else empty for the real printer.
QString pdfOutputDirectory(const QString& configuredDir = {});

// Installs the process-wide print service as pdfOutputDirectory says and returns it. The
// service lives until the next call or the end of the process.
Printing& installPrinting(const QString& configuredDir = {});

// Registers the stand-in for "宋体" and the other Song fonts when the system lacks them.
void registerFontSubstitutes();

}  // namespace ui
