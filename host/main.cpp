// zorvik-host: the front-office host stand-in. Loads libzorvik.so at run time, reads the
// operator's login profile, lists the module's functions and embeds the screens it returns;
// with --replay it runs a scripted operator session and prints its transcript.
#include "hostwindow.h"
#include "module.h"

#include "entry/hostservices.h"
#include "ui/driver/replay.h"

#include <QApplication>
#include <QFile>
#include <QObject>
#include <QTextStream>

#include <cstdio>
#include <iostream>

namespace {

void usage(std::FILE* out) {
    std::fputs(
        "usage: zorvik-host [options]\n"
        "  --login FILE     the operator's login profile: name=value lines (# comments)\n"
        "  --open CODE      open a function at start (repeatable)\n"
        "  --replay SCRIPT  run a scripted session (- for standard input), print its transcript\n"
        "                   and exit; needs no display\n"
        "  --module FILE    the module (default: libzorvik.so beside zorvik-host, else the build's)\n"
        "  --help           this text\n",
        out);
}

// "-" reads standard input; any other path is opened by name, with the comma expression setting
// the name before open. The content is decoded as UTF-8. On failure, error names the path and Qt's
// reason.
bool readText(const QString& path, QString& text, QString& error) {
    QFile f;
    const bool ok = path == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly) : (f.setFileName(path), f.open(QIODevice::ReadOnly));
    if (!ok) {
        error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    text = QString::fromUtf8(f.readAll());
    return true;
}

// The login profile's name=value lines, trimmed; blank lines and comments (# or ;) left out.
QStringList loginLines(const QString& text) {
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        // Only the line end and the blanks before the name go: a value keeps its blanks (a
        // password may end in one).
        if (line.endsWith(u'\r')) line.chop(1);
        while (!line.isEmpty() && line.front().isSpace()) line.remove(0, 1);
        // A line with no '=' is dropped too. For example, "  pw = x \r" becomes "pw = x ": the
        // blanks around '=' and at the end stay.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || !line.contains(u'=')) continue;
        lines << line;
    }
    return lines;
}

// Writes the line as UTF-8 plus a newline and flushes, so each transcript line appears as soon as
// it is printed, even when stdout is a pipe.
void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Hears of the files the module writes for the operator.
class FileWrittenReceiver : public QObject {
    Q_OBJECT
public:
    // Keeps only a reference, so services must outlive the receiver; in main, services is declared
    // first in the same block. Q_INVOKABLE makes fileWritten callable by name through Qt's
    // meta-object system by code that holds the receiver as a QObject*.
    explicit FileWrittenReceiver(ui::driver::ReplayServices& services) : services_(services) {}
    Q_INVOKABLE void fileWritten(const QString& path) { services_.fileWritten(path); }

private:
    ui::driver::ReplayServices& services_;
};

// Qt's start-up remarks that say nothing to an operator: the runtime directory it made up
// itself, and the offscreen platform's missing window-size hints. Everything else is passed on.
QtMessageHandler g_qtHandler = nullptr;

// Drops only warnings that match one of the two texts. Everything else goes to the handler that
// was installed before this one, or, if there was none, to stderr in Qt's log format.
void quietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
                                 message.contains(QLatin1String("does not support propagateSizeHints"))))
        return;
    if (g_qtHandler)
        g_qtHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Any of the three variables being non-empty counts as a display; a set QT_QPA_PLATFORM, such as
// offscreen, counts too.
bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before QApplication exists, so messages from its start-up already pass through the
    // filter.
    g_qtHandler = qInstallMessageHandler(quietQtMessages);
    QString loginFile, replayScript, moduleFile;
    QStringList opens;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // Takes the next argument as the option's value and advances i past it. A missing value
        // exits with status 2.
        auto value = [&]() -> QString {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zorvik-host: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return QString::fromLocal8Bit(argv[++i]);
        };
        // Repeating --login, --replay or --module keeps the last value; every --open is collected.
        if (a == QLatin1String("--login"))
            loginFile = value();
        else if (a == QLatin1String("--open"))
            opens << value();
        else if (a == QLatin1String("--replay"))
            replayScript = value();
        else if (a == QLatin1String("--module"))
            moduleFile = value();
        else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "zorvik-host: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }

    // Replay mode depends only on a non-empty script path, so an empty --replay value runs the
    // interactive host.
    const bool replay = !replayScript.isEmpty();
    if (!haveDisplay()) {
        if (replay) {
            // A replay draws nothing anyone sees: it runs without a display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        } else {
            std::fputs("zorvik-host: there is no display (DISPLAY and WAYLAND_DISPLAY are empty).\n"
                       "  Run it under a virtual one:   xvfb-run -a zorvik-host ...\n"
                       "  or replay a session instead:  zorvik-host --replay SCRIPT ...\n",
                       stderr);
            return 2;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zorvik-host"));

    QStringList login;
    if (!loginFile.isEmpty()) {
        QString text, error;
        if (!readText(loginFile, text, error)) {
            std::fprintf(stderr, "zorvik-host: %s\n", qPrintable(error));
            return 2;
        }
        // Without --login, login stays empty, and both the window and the replay get no values.
        login = loginLines(text);
    }
    QString script;
    if (replay) {
        QString error;
        if (!readText(replayScript, script, error)) {
            std::fprintf(stderr, "zorvik-host: %s\n", qPrintable(error));
            return 2;
        }
    }

    Module module;
    // The exit status is 1 when the module fails to load, while usage and input errors exit with
    // 2.
    if (!module.load(Module::locate(moduleFile))) {
        std::fprintf(stderr, "zorvik-host: %s\n", qPrintable(module.error()));
        return 1;
    }

    int rc = 0;
    {
        // Declared before the window, so the window and its screens are destroyed first, then the
        // receiver, then services; the module is unloaded only after the block.
        ui::driver::ReplayServices services(printLine);
        FileWrittenReceiver receiver(services);
        if (replay) {
            namespace hs = entry::hostservices;
            // Gives the module the addresses of the replay's dialog, printing and file-dialog
            // objects, plus the receiver, as application properties. They are set only in replay
            // mode.
            app.setProperty(hs::Dialogs, hs::address(&services.dialogs()));
            app.setProperty(hs::Printing, hs::address(static_cast<ui::Printing*>(&services.printing())));
            app.setProperty(hs::FileDialogs, hs::address(&services.fileDialogs()));
            app.setProperty(hs::FileWritten, QVariant::fromValue<QObject*>(&receiver));
        }

        HostWindow window(module, login);
        // With interactive off, open shows no message box or status message; failures reach the
        // caller only through its error argument.
        window.setInteractive(!replay);
        window.show();
        if (replay) {
            ui::driver::Replay::Host host;
            // The replay session drives the window only through these two callbacks: open, with
            // per-step login values, and close, which may be refused.
            host.open = [&window](const QString& code, const QStringList& values, QString* error) {
                return window.open(code, values, error);
            };
            host.close = [&window](QWidget* screen) { window.closeScreen(screen); };
            ui::driver::Replay session(host, services, printLine);
            session.setBaseLogin(login);
            rc = session.run(script);
            if (rc != 0)
                std::fprintf(stderr, "zorvik-host: replay %s %s\n", qPrintable(replayScript), qPrintable(session.errorText()));
        } else {
            // Opens each --open code in order before the event loop. The error text is not used
            // here, since open already reports it to the operator.
            for (const QString& code : opens) {
                QString error;
                window.open(code, &error);
            }
            rc = app.exec();
        }
        // Frees the remaining screens before the properties are cleared and the module is
        // unloaded, so no screen from the module outlives either.
        window.dropScreens();
        // Clears all four properties, so no stale addresses remain once services and receiver are
        // destroyed at the end of this block.
        for (const char* name : {entry::hostservices::Dialogs, entry::hostservices::Printing,
                                 entry::hostservices::FileDialogs, entry::hostservices::FileWritten})
            app.setProperty(name, QVariant());
    }
    // Runs only after every window, screen and service from the block is gone.
    module.unload();
    return rc;
}

#include "main.moc"
