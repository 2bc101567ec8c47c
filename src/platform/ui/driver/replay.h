// Scripted operator sessions: the script language of `zorvik-host --replay`, run against the
// screens a host opens, with message boxes, print jobs and file dialogs answered from the
// script and written to a transcript as they happen.
//
// Script lines (blank lines and lines starting with # are ignored):
//   login NAME=VALUE          a login value for the following opens (on top of the host's)
//   open CODE                 opens a function: SCREEN ... | SCREEN none | ERROR <text> (ends the run)
//   set NAME TEXT             types TEXT into an edit
//   check NAME on|off         ticks or clears a check box
//   choose NAME INDEX-OR-TEXT picks an entry of a picker, list, radio group or tab
//   click NAME                clicks a button (or any control)
//   enter NAME                the Enter key in a control
//   dblclick NAME ROW COLUMN  double-clicks a list cell (from 0) or workbook cell (from 1)
//   menu NAME ITEM            runs an entry of a popup menu
//   close                     closes the current screen (or the dialog in front)
//   answer BUTTON|TEXT        answers the next message box (Yes, No, OK, Cancel ...) or input box
//   file PATH [FILTER] | file cancel   answers the next open/save dialog
//   dump NAME                 prints a control's content
// A TEXT, ITEM or answer may be written in double quotes (with \" \\ \n \t) to keep blanks.
// The commands work on the dialog in front when a screen shows one modally, else on the
// screen opened last that is still open.
#pragma once

#include "driver.h"

#include "ui/dialogs.h"
#include "ui/filedialogs.h"
#include "ui/printing.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace ui::driver {

using Sink = std::function<void(const QString& line)>;

// Message boxes, print jobs and file dialogs for a replay: each writes its transcript lines to
// the sink as it happens.
//   MSG <icon> "<title>" "<text>" -> <answer>          (" (default)" when no answer was queued)
//   INPUT "<caption>" "<prompt>" -> "<text>" | Cancel
//   PRINT <title> / PREVIEW <title>, then TEXT x y "<text>" <font> <size> <bold|regular>
//   FILEDIALOG open|save "<title>" -> "<path>" | cancelled
//   FILE <path>                                        (a file written for the operator)
class ReplayServices {
public:
    explicit ReplayServices(Sink sink);
    ~ReplayServices();
    ReplayServices(const ReplayServices&) = delete;
    ReplayServices& operator=(const ReplayServices&) = delete;

    ui::Dialogs& dialogs();
    ui::RecordingPrinting& printing();
    ui::FileDialogs& fileDialogs();
    void fileWritten(const QString& path);

    void queueAnswer(const QString& answer);
    void queueFile(const QString& path, int filterIndex);
    void queueFileCancel();

    // Makes these the process-wide services of this program (screens linked into it, tests).
    void install();
    void uninstall();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

class Replay {
public:
    struct Host {
        // Opens a function code with the login values; the screen, or nullptr (with *error
        // set when the module raised an error).
        std::function<QWidget*(const QString& code, const QStringList& login, QString* error)> open;
        // Closes a screen the host holds; by default the screen's close().
        std::function<void(QWidget*)> close;
    };

    Replay(Host host, ReplayServices& services, Sink sink);

    // The host's login values; login lines of the script go on top of them.
    void setBaseLogin(const QStringList& login) { baseLogin_ = login; }
    QStringList login() const;

    // Runs the script to its end in an event loop of its own. 0 when every line ran; 1 when a
    // line failed (an unknown command or control, a control that cannot do what was asked):
    // errorText() tells which and the rest of the script is skipped.
    int run(const QString& script);
    QString errorText() const { return error_; }

    // The screen commands work on now (the dialog in front, else the last open screen).
    QWidget* current() const;

private:
    struct Line {
        int number;
        QString text;
    };
    void step();
    void execute(const QString& line);
    void finish(int code);

    Host host_;
    ReplayServices& services_;
    Sink sink_;
    QStringList baseLogin_;
    QStringList overrides_;
    std::vector<QPointer<QWidget>> screens_;
    std::vector<Line> lines_;
    std::size_t next_ = 0;
    bool finished_ = false;
    int exitCode_ = 0;
    QString error_;
    std::function<void(int)> quit_;
};

}  // namespace ui::driver
