// The print layer: installed printers, print jobs drawn with TextOut at printer units, pages,
// orientation, custom paper, the print dialog and the print preview.
//
// Printer units are dots of a 180-dpi printer (the invoice printers the module's layouts were
// drawn for); every implementation keeps that scale, whatever the device's own resolution.
// Text is placed by the top-left corner of its line, coordinates count from the top-left of
// the printable area.
//
// Three implementations: the real printer (QtPrinting, ui/qtprinting.h), PDF files in a
// directory (PdfPrinting, ui/qtprinting.h) and the recorder below for tests and --replay.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class QWidget;

namespace ui {

// A colour as 0xRRGGBB.
using Colour = quint32;
constexpr Colour rgb(int r, int g, int b) {
    return (Colour(r & 0xFF) << 16) | (Colour(g & 0xFF) << 8) | Colour(b & 0xFF);
}

enum class Orientation { Portrait, Landscape };

// A print failure (no printer, the output cannot be written, a job not started ...).
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

struct PrintFont {
    QString name = QStringLiteral("宋体");
    double points = 10;
    bool bold = false;
    bool italic = false;
    Colour colour = 0;
    bool operator==(const PrintFont&) const = default;
};

// What a page is drawn with. All coordinates and sizes are printer units.
class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;
    virtual void setFont(const PrintFont& font) = 0;
    virtual PrintFont font() const = 0;
    virtual void textOut(int x, int y, const QString& text) = 0;
    // A line of the given width in units (at least one device dot).
    virtual void drawLine(int x1, int y1, int x2, int y2, int width = 1, Colour colour = 0) = 0;
    virtual void fillRect(int x, int y, int width, int height, Colour colour) = 0;
    virtual int textWidth(const QString& text) = 0;
    virtual int textHeight(const QString& text) = 0;
    // The printable area of a page.
    virtual int pageWidth() = 0;
    virtual int pageHeight() = 0;
    virtual void newPage() = 0;
    // 1 for the first page of the job.
    virtual int pageNumber() const = 0;
};

class Printing : public PrintCanvas {
public:
    static constexpr int UnitsPerInch = 180;

    // The installed printers; empty when the system has none.
    virtual QStringList printerNames() = 0;

    // Settings that hold for the following jobs.
    virtual void setOrientation(Orientation o) = 0;
    virtual Orientation orientation() const = 0;
    // A user-defined paper of the given length (page height when portrait) and width, both in
    // tenths of a millimetre. 0, 0 goes back to the default paper (A4).
    virtual void setCustomPaperSize(int lengthTenthsMm, int widthTenthsMm) = 0;

    // The print dialog (printer, copies); false when the operator cancelled it.
    virtual bool printDialog(QWidget* parent) = 0;

    // A job: beginDoc, drawing on this canvas, newPage between pages, then endDoc; abort ends
    // a job and drops what it drew. beginDoc throws PrintError when the job cannot start.
    virtual void beginDoc(const QString& title) = 0;
    virtual void endDoc() = 0;
    virtual void abort() = 0;
    virtual bool printing() const = 0;

    // The print preview of what render draws (render calls newPage between pages). The real
    // printer shows a preview window; the PDF printer writes the pages to a file.
    using Render = std::function<void(PrintCanvas&)>;
    virtual void preview(QWidget* parent, const QString& title, const Render& render) = 0;
};

// The process-wide service. Without one installed, a RecordingPrinting with one printer is
// used, so nothing reaches a real printer from a test by accident.
Printing& printing();
// Installs p (not owned); nullptr goes back to the default.
void setPrinting(Printing* p);

// Records every job: for tests and the host's --replay. Metrics are fixed so layouts can be
// checked exactly: a line is points × 180 / 72 units high (rounded), a character below U+0080
// is half that wide and any other character that full height wide. The page is A4 (or the
// custom paper) at 180 units an inch, without unprintable margins.
class RecordingPrinting : public Printing {
public:
    struct Op {
        enum Kind { Text, Line, Fill } kind = Text;
        int x = 0, y = 0, x2 = 0, y2 = 0;  // a line's end, a fill's width and height
        QString text;
        PrintFont font;
        int width = 1;
        Colour colour = 0;
    };
    struct Page {
        std::vector<Op> ops;
        QStringList texts() const;  // the texts in the order they were drawn
    };
    struct Job {
        QString title;
        bool preview = false;
        bool finished = false;  // endDoc reached (or the preview drawn)
        bool aborted = false;
        Orientation orientation = Orientation::Portrait;
        int paperLength = 0, paperWidth = 0;  // tenths of a mm; 0 = default paper
        int pageWidth = 0, pageHeight = 0;
        std::vector<Page> pages;
        QStringList texts() const;  // every page's texts, in order
    };

    RecordingPrinting();

    void setPrinterNames(const QStringList& names) { printers_ = names; }
    // The answer of the next print dialogs (true = print).
    void setPrintDialogAnswer(bool accept) { dialogAnswer_ = accept; }
    int printDialogsShown() const { return dialogsShown_; }
    // Makes beginDoc throw, as a printer that is offline.
    void setFailOnBegin(bool fail) { failOnBegin_ = fail; }
    // Called when a job ends (endDoc, abort or a drawn preview).
    void setJobEndedHook(std::function<void(const Job&)> hook) { hook_ = std::move(hook); }

    const std::vector<Job>& jobs() const { return jobs_; }
    void clear() { jobs_.clear(); dialogsShown_ = 0; }

    // The job as transcript lines: "PRINT <title>" (or "PREVIEW <title>"), then one line per
    // TextOut: TEXT x y "<text>" <font> <size> <bold|regular>. Quotes and backslashes in the
    // text are escaped with a backslash.
    static QStringList transcript(const Job& job);

    QStringList printerNames() override { return printers_; }
    void setOrientation(Orientation o) override { orientation_ = o; }
    Orientation orientation() const override { return orientation_; }
    void setCustomPaperSize(int lengthTenthsMm, int widthTenthsMm) override;
    bool printDialog(QWidget* parent) override;
    void beginDoc(const QString& title) override;
    void endDoc() override;
    void abort() override;
    bool printing() const override { return active_; }
    void preview(QWidget* parent, const QString& title, const Render& render) override;

    void setFont(const PrintFont& font) override { font_ = font; }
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

private:
    Job& current();
    void start(const QString& title, bool preview);
    void finish(bool aborted);

    QStringList printers_;
    bool dialogAnswer_ = true;
    int dialogsShown_ = 0;
    bool failOnBegin_ = false;
    std::function<void(const Job&)> hook_;
    Orientation orientation_ = Orientation::Portrait;
    int paperLength_ = 0, paperWidth_ = 0;
    PrintFont font_;
    bool active_ = false;
    std::vector<Job> jobs_;
};

// Paper size in printer units for a paper of the given size in tenths of a millimetre
// (0, 0 = A4) and orientation.
int paperUnits(int tenthsMm);

}  // namespace ui
