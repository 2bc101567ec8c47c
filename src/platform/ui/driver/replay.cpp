/*
 * Runs operator scripts against the screens a host opens and writes what the screens show to a
 * transcript. ReplayServices owns transcript-writing message, input and file dialogs and a
 * recording printer; each dialog wraps a scripted service that answers from queues the script
 * fills. install makes these services process-wide, and the destructor undoes that if it is still
 * in force. Replay keeps its script as numbered lines and runs one line per turn of an event loop
 * of its own, so a line that opens a modal dialog does not block the lines after it. A failing
 * line stores an error, dismisses the modal dialogs still open and ends the loop with 1.
 */
#include "replay.h"

#include "ui/cursor.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <exception>

namespace ui::driver {

// ---- services ---------------------------------------------------------------------------

namespace {

// The transcript line is built after the scripted service has answered, from the last entry of its
// shown() list, so the line carries the answer and whether it was defaulted.
class TranscriptDialogs : public ui::Dialogs {
public:
    explicit TranscriptDialogs(Sink& sink) : sink_(sink) {}
    ui::ScriptedDialogs scripted;

    ui::Button message(QWidget* parent, const QString& title, const QString& text, ui::Icon icon,
                       ui::Buttons buttons) override {
        const ui::Button b = scripted.message(parent, title, text, icon, buttons);
        const auto& s = scripted.shown().back();
        sink_(QStringLiteral("MSG %1 %2 %3 -> %4%5")
                  .arg(ui::iconName(icon), quoted(title), quoted(text), s.answer,
                       s.defaulted ? QStringLiteral(" (default)") : QString()));
        return b;
    }
    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& value) override {
        const std::optional<QString> r = scripted.input(parent, caption, prompt, value);
        const auto& s = scripted.shown().back();
        // A cancelled input box (no value returned) is written as Cancel; a given text is quoted.
        sink_(QStringLiteral("INPUT %1 %2 -> %3%4")
                  .arg(quoted(caption), quoted(prompt), r ? quoted(*r) : QStringLiteral("Cancel"),
                       s.defaulted ? QStringLiteral(" (default)") : QString()));
        return r;
    }

private:
    Sink& sink_;
};

// Same pattern as TranscriptDialogs: ScriptedFileDialogs::answer appends its record before it
// returns, so shown().back() in said is the dialog just answered.
class TranscriptFileDialogs : public ui::FileDialogs {
public:
    explicit TranscriptFileDialogs(Sink& sink) : sink_(sink) {}
    ui::ScriptedFileDialogs scripted;

    std::optional<ui::FileChoice> saveFile(QWidget* parent, const QString& title, const QString& filter,
                                           int filterIndex, const QString& fileName) override {
        return said(true, title, scripted.saveFile(parent, title, filter, filterIndex, fileName));
    }
    std::optional<ui::FileChoice> openFile(QWidget* parent, const QString& title, const QString& filter,
                                           int filterIndex, const QString& fileName) override {
        return said(false, title, scripted.openFile(parent, title, filter, filterIndex, fileName));
    }

private:
    std::optional<ui::FileChoice> said(bool save, const QString& title, std::optional<ui::FileChoice> choice) {
        const bool defaulted = scripted.shown().back().defaulted;
        // A queued cancel has defaulted false and still writes cancelled; only an empty queue adds
        // " (default)".
        sink_(QStringLiteral("FILEDIALOG %1 %2 -> %3%4")
                  .arg(save ? QStringLiteral("save") : QStringLiteral("open"), quoted(title),
                       choice ? quoted(choice->path) : QStringLiteral("cancelled"),
                       defaulted ? QStringLiteral(" (default)") : QString()));
        return choice;
    }
    Sink& sink_;
};

}  // namespace

// Member order matters: sink is declared first, so it is already built when dialogs and files take
// a reference to it.
struct ReplayServices::Impl {
    explicit Impl(Sink s) : sink(std::move(s)), dialogs(sink), files(sink) {
        // The hook captures this, so each finished print job writes its transcript lines to this
        // sink.
        printing.setJobEndedHook([this](const ui::RecordingPrinting::Job& job) {
            for (const QString& line : ui::RecordingPrinting::transcript(job)) sink(line);
        });
    }
    Sink sink;
    TranscriptDialogs dialogs;
    TranscriptFileDialogs files;
    ui::RecordingPrinting printing;
    bool installed = false;
};

ReplayServices::ReplayServices(Sink sink) : d_(std::make_unique<Impl>(std::move(sink))) {}

// Uninstalls only when install was called last, so the process-wide pointers are cleared before
// the services they point to are destroyed.
ReplayServices::~ReplayServices() {
    if (d_->installed) uninstall();
}

ui::Dialogs& ReplayServices::dialogs() { return d_->dialogs; }
ui::RecordingPrinting& ReplayServices::printing() { return d_->printing; }
ui::FileDialogs& ReplayServices::fileDialogs() { return d_->files; }
void ReplayServices::fileWritten(const QString& path) { d_->sink(QStringLiteral("FILE ") + path); }
void ReplayServices::queueAnswer(const QString& answer) { d_->dialogs.scripted.queueAnswer(answer); }
void ReplayServices::queueFile(const QString& path, int filterIndex) { d_->files.scripted.queueChoice(path, filterIndex); }
void ReplayServices::queueFileCancel() { d_->files.scripted.queueCancel(); }

// The file-written hook captures this, so the object must outlive the installation; uninstall or
// the destructor removes the hook.
void ReplayServices::install() {
    ui::setDialogs(&d_->dialogs);
    ui::setPrinting(&d_->printing);
    ui::setFileDialogs(&d_->files);
    ui::setFileWrittenHook([this](const QString& path) { fileWritten(path); });
    d_->installed = true;
}

void ReplayServices::uninstall() {
    // For file dialogs, nullptr returns to the fallback ScriptedFileDialogs, which cancels every
    // dialog.
    ui::setDialogs(nullptr);
    ui::setPrinting(nullptr);
    ui::setFileDialogs(nullptr);
    ui::setFileWrittenHook({});
    d_->installed = false;
}

// ---- script -------------------------------------------------------------------------------

namespace {

// Splits off the first blank-separated word.
QString takeWord(QString& rest) {
    // Example: "  set name  abc" returns "set" and leaves rest as "name  abc"; an empty rest gives
    // an empty word.
    rest = rest.trimmed();
    qsizetype end = 0;
    while (end < rest.size() && !rest[end].isSpace()) ++end;
    const QString word = rest.left(end);
    rest = rest.mid(end).trimmed();
    return word;
}

// A text argument: the rest of the line, or a double-quoted text with escapes.
QString textArg(const QString& rest, bool* wasQuoted = nullptr) {
    const QString t = rest.trimmed();
    if (wasQuoted) *wasQuoted = false;
    // Only a text of at least two characters that starts and ends with a quote is unquoted;
    // anything else, including a lone quote, is returned trimmed as it stands.
    if (t.size() < 2 || !t.startsWith(u'"') || !t.endsWith(u'"')) return t;
    QString out;
    for (qsizetype i = 1; i + 1 < t.size(); ++i) {
        if (t[i] == u'\\' && i + 2 < t.size()) {
            const QChar n = t[++i];
            out += n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r') : n;
        } else {
            out += t[i];
        }
    }
    // Tells the caller that the text was quoted, so that "" (an empty quoted text) can be told
    // apart from no text.
    if (wasQuoted) *wasQuoted = true;
    return out;
}

int intArg(const QString& word, const QString& what) {
    bool ok = false;
    const int v = word.toInt(&ok);
    // An empty word, a non-number or a negative number such as -1 is rejected.
    if (!ok || v < 0) throw DriverError(QStringLiteral("%1 must be a number, not %2").arg(what, quoted(word)));
    return v;
}

// The text before the first '='; execute checks for '=' before it relies on this.
QString loginName(const QString& line) { return line.left(line.indexOf(u'=')).trimmed(); }

}  // namespace

Replay::Replay(Host host, ReplayServices& services, Sink sink)
    : host_(std::move(host)), services_(services), sink_(std::move(sink)) {}

// Script overrides come before the host's base values, e.g. overrides ["USER=b"] and base
// ["USER=a"] give ["USER=b", "USER=a"].
QStringList Replay::login() const { return overrides_ + baseLogin_; }

QWidget* Replay::current() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    // Newest screens first; a freed screen shows up as a null QPointer and is skipped.
    for (auto it = screens_.rbegin(); it != screens_.rend(); ++it) {
        QWidget* s = it->data();
        // A screen closed without being freed is hidden on purpose; one never shown counts.
        if (s && !(s->testAttribute(Qt::WA_WState_ExplicitShowHide) && s->isHidden())) return s;
    }
    return nullptr;
}

int Replay::run(const QString& script) {
    lines_.clear();
    int number = 0;
    for (QString text : script.split(u'\n')) {
        ++number;
        text = text.trimmed();
        if (text.isEmpty() || text.startsWith(u'#')) continue;
        lines_.push_back({number, text});
    }
    // All run state is reset, so the same Replay can run another script.
    next_ = 0;
    finished_ = false;
    exitCode_ = 0;
    error_.clear();
    QEventLoop loop;
    // quit_ refers to the local loop and is cleared after exec returns, so a later finish does not
    // reach a loop that no longer exists.
    quit_ = [&loop](int code) { loop.exit(code); };
    // The first step is queued rather than called, so it runs inside the loop started on the next
    // line.
    QTimer::singleShot(0, qApp, [this] { step(); });
    loop.exec();
    quit_ = nullptr;
    return exitCode_;
}

void Replay::step() {
    if (finished_) return;
    // While the screen holds input back and no modal dialog is open, the line is retried every 5
    // ms without being consumed.
    if (ui::inputHeld() && !QApplication::activeModalWidget()) {
        // The screen keeps the operator's input back while it works: the line waits as a
        // click would.
        QTimer::singleShot(5, qApp, [this] { step(); });
        return;
    }
    if (next_ >= lines_.size()) {
        finish(0);
        return;
    }
    // next_ moves on before execute runs, so a step run from a modal dialog's nested loop takes
    // the following line instead of this one again.
    const Line line = lines_[next_++];
    // The next line is due as soon as the event loop turns: when this one opens a modal
    // dialog, the dialog's own loop runs the lines that work it.
    QTimer::singleShot(0, qApp, [this] { step(); });
    // Any exception ends the run as failed; the step already queued then returns at the finished_
    // check.
    try {
        execute(line.text);
    } catch (const DriverError& e) {
        error_ = QStringLiteral("line %1: %2").arg(line.number).arg(e.text());
        finish(1);
    } catch (const std::exception& e) {
        error_ = QStringLiteral("line %1: %2").arg(line.number).arg(QString::fromUtf8(e.what()));
        finish(1);
    }
}

void Replay::finish(int code) {
    // finish can be reached twice (from a failing line and from the dialog loops it unwinds), so
    // only the first call counts.
    if (finished_) return;
    finished_ = true;
    exitCode_ = code;
    // Dialogs the script left open are dismissed, so that every loop waiting on one ends.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    if (quit_) quit_(code);
}

void Replay::execute(const QString& line) {
    QString rest = line;
    const QString command = takeWord(rest).toLower();

    // login, open, answer and file work without a screen; the other commands need current().
    if (command == QLatin1String("login")) {
        const QString value = textArg(rest);
        if (!value.contains(u'=') || loginName(value).isEmpty())
            throw DriverError(QStringLiteral("login needs NAME=VALUE, not %1").arg(quoted(value)));
        const QString name = loginName(value);
        // A new value replaces an earlier one with the same name, compared without case, and goes
        // to the front: "login user=x" after "login USER=y" leaves ["user=x"].
        overrides_.removeIf([&](const QString& l) { return loginName(l).compare(name, Qt::CaseInsensitive) == 0; });
        overrides_.prepend(value);
        return;
    }
    if (command == QLatin1String("open")) {
        QString error;
        const QString code = textArg(rest);
        QWidget* screen = host_.open(code, login(), &error);
        if (!error.isEmpty()) {
            // The failure is part of the transcript, and it ends the replay as a failed line
            // does: the lines after it were written for a screen that is not there.
            sink_(QStringLiteral("ERROR ") + error);
            throw DriverError(QStringLiteral("open %1: %2").arg(code, error));
        } else if (!screen) {
            sink_(QStringLiteral("SCREEN none"));
        } else {
            // Kept as a QPointer, so a screen freed later drops out of current().
            screens_.emplace_back(screen);
            sink_(screenLine(screen));
        }
        return;
    }
    if (command == QLatin1String("answer")) {
        services_.queueAnswer(textArg(rest));
        return;
    }
    if (command == QLatin1String("file")) {
        // Only the bare word cancel, in any case, cancels; a quoted "cancel" is taken as a path.
        if (rest.compare(QLatin1String("cancel"), Qt::CaseInsensitive) == 0) {
            services_.queueFileCancel();
            return;
        }
        int filter = 1;
        static const QRegularExpression trailingIndex(QStringLiteral("^(.*\\S)\\s+([0-9]+)$"));
        QString path = rest;
        // A trailing number is the filter entry: file out.xls 2 gives path out.xls and filter 2. A
        // quoted path ends in a quote, so "a b 2" keeps its digits, and "a b" 2 still splits.
        if (const auto m = trailingIndex.match(rest); m.hasMatch()) {
            path = m.captured(1);
            filter = m.captured(2).toInt();
        }
        path = textArg(path);
        if (path.isEmpty()) throw DriverError(QStringLiteral("file needs a path or cancel"));
        services_.queueFile(path, filter);
        return;
    }

    static const QStringList screenCommands = {QStringLiteral("set"),   QStringLiteral("check"),
                                               QStringLiteral("choose"), QStringLiteral("click"),
                                               QStringLiteral("enter"), QStringLiteral("dblclick"),
                                               QStringLiteral("menu"),  QStringLiteral("close"),
                                               QStringLiteral("dump")};
    // Checked before the screen, so a misspelt command is reported as unknown even when no screen
    // is open.
    if (!screenCommands.contains(command)) throw DriverError(QStringLiteral("unknown command %1").arg(quoted(command)));
    QWidget* screen = current();
    if (!screen) throw DriverError(QStringLiteral("no screen is open for %1").arg(command));
    ScreenDriver driver(screen);

    if (command == QLatin1String("close")) {
        // A modal dialog is rejected; a non-modal dialog or a screen goes to the host's close when
        // the host gives one.
        if (auto* dialog = qobject_cast<QDialog*>(screen); dialog && dialog->isModal())
            dialog->reject();
        else if (host_.close)
            host_.close(screen);
        else
            screen->close();
        return;
    }
    const QString name = takeWord(rest);
    if (name.isEmpty()) throw DriverError(QStringLiteral("%1 needs a control name").arg(command));
    if (command == QLatin1String("set")) {
        driver.set(name, textArg(rest));
    } else if (command == QLatin1String("check")) {
        // Lowercased, so ON and Off are accepted too.
        const QString state = rest.toLower();
        if (state != QLatin1String("on") && state != QLatin1String("off"))
            throw DriverError(QStringLiteral("check needs on or off, not %1").arg(quoted(rest)));
        driver.check(name, state == QLatin1String("on"));
    } else if (command == QLatin1String("choose")) {
        bool wasQuoted = false;
        const QString what = textArg(rest, &wasQuoted);
        // An empty text is accepted only when quoted, e.g. choose list "".
        if (what.isEmpty() && !wasQuoted) throw DriverError(QStringLiteral("choose needs an index or a text"));
        // The quotes are put back so the driver chooses by text: choose list "3" picks the entry
        // reading 3, not index 3.
        driver.choose(name, wasQuoted ? u'"' + what + u'"' : what);
    } else if (command == QLatin1String("click")) {
        driver.click(name);
    } else if (command == QLatin1String("enter")) {
        driver.enter(name);
    } else if (command == QLatin1String("dblclick")) {
        // Row and column are the next two words in that order; a missing one is an empty word and
        // fails intArg.
        const int row = intArg(takeWord(rest), QStringLiteral("the row"));
        const int column = intArg(takeWord(rest), QStringLiteral("the column"));
        driver.dblclick(name, row, column);
    } else if (command == QLatin1String("menu")) {
        const QString item = textArg(rest);
        if (item.isEmpty()) throw DriverError(QStringLiteral("menu needs an entry"));
        driver.menu(name, item);
    } else if (command == QLatin1String("dump")) {
        for (const QString& l : driver.dump(name)) sink_(l);
    }
}

}  // namespace ui::driver
