/*
 * Runs a screen's replay script against a fresh in-process server and compares what it prints with
 * a stored transcript. ScreenFixture::start builds a TestServer over the setup's fixtures plus
 * extra SQL files, connects the client and applies the base login lines, and openScreen is the
 * hook the replay driver calls to build screens. runReplay reads the script, substitutes $FILES
 * and $TMP, runs it through the driver while collecting printed lines, adds database and file
 * read-backs, and then either rewrites the transcript or reports the first differing line.
 * TearDown closes every window and ends the client session before the server is dropped.
 */
#include "screen_replay.h"

#include "atmi/atmi.h"
#include "entry_support.h"
#include "gateway/context.h"
#include "gateway/staticdata.h"
#include "ui/dialogs.h"
#include "ui/driver/replay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cctype>

namespace testsupport {

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

std::vector<std::string> replayScripts(const QString& dir, const QString& pattern) {
    std::vector<std::string> names;
    for (const QString& f : QDir(dir).entryList({pattern}, QDir::Files, QDir::Name))
        names.push_back(f.chopped(7).toStdString());
    return names;
}

std::string replayTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    // For example, "a-b.1" becomes "a_b_1", because gtest parameter names may hold only letters,
    // digits and underscores.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

std::vector<std::string> scriptFixtures(const QString& dir, const std::string& name) {
    // Only the exact file <name>.sql is looked for, and without it no extra fixture is loaded.
    const QString own = dir + "/" + QString::fromStdString(name) + ".sql";
    return QFile::exists(own) ? std::vector<std::string>{own.toStdString()} : std::vector<std::string>{};
}

void applyLogin(const QStringList& lines) {
    TGloble::LoginContext& l = TGloble::login();
    const QList<QPair<const char*, QString*>> names = {
        {"BureauId", &l.BureauId},       {"siteid", &l.siteid},
        {"StaffId", &l.StaffId},         {"deptid", &l.deptid},
        {"cityid", &l.cityid},           {"SiteName", &l.SiteName},
        {"StaffName", &l.StaffName},     {"gs_PBranch_Cur", &l.gs_PBranch_Cur},
        {"gs_PSite_Cur", &l.gs_PSite_Cur}, {"gs_PSiteName_Cur", &l.gs_PSiteName_Cur}};
    // The names already set are kept here, so later lines with the same name are skipped.
    QSet<QString> seen;
    for (const QString& line : lines) {
        // A line without '=' gives the whole trimmed line as its name, which then matches no
        // field.
        const QString name = line.section('=', 0, 0).trimmed();
        if (seen.contains(name)) continue;
        for (const auto& [n, field] : names)
            if (name == QLatin1String(n)) {
                *field = line.section('=', 1);
                seen.insert(name);
            }
    }
}

void ScreenFixture::start(const std::vector<std::string>& extra) {
    // Any session the client still holds is ended before a new server replaces the old one.
    atmi::tpterm();
    TestServer::Options options;
    options.fixtures = setup_.fixtures;
    options.fixtures.insert(options.fixtures.end(), extra.begin(), extra.end());
    server = std::make_unique<TestServer>(options);
    // Whatever ConnectModuleTo returns becomes tmp, the directory that $TMP stands for in scripts
    // and transcripts.
    tmp = entrytest::ConnectModuleTo(*server);
    // The login is reset first, so values from an earlier test or screen cannot survive into this
    // one.
    TGloble::login() = {};
    applyLogin(setup_.login);
}

void ScreenFixture::TearDown() {
    // Screens carry WA_DeleteOnClose, so closing them and processing events deletes them before
    // static data and the server go away.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QApplication::processEvents();
    ui::setDialogs(nullptr);
    TGloble::StaticData::Unload();
    atmi::tpterm();
    server.reset();
}

QWidget* ScreenFixture::openScreen(const QString& code, const QStringList& login) const {
    applyLogin(login);  // before the screen: it reads them as it is built
    QWidget* screen = setup_.create(code);
    if (!screen) return nullptr;
    // With this attribute, the closes in runReplay and TearDown delete the screen.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->resize(setup_.size);
    screen->show();
    return screen;
}

void ScreenFixture::runReplay(const std::string& name) {
    const QString base = setup_.replayDir + "/" + QString::fromStdString(name);
    QString script = readText(base + ".replay");
    // A missing or empty script fails here, and ASSERT returns from runReplay at once.
    ASSERT_FALSE(script.isEmpty()) << "no script " << base.toStdString();
    if (!setup_.filesDir.isEmpty()) script.replace("$FILES", setup_.filesDir);
    script.replace("$TMP", tmp);

    QStringList lines;
    // The services and the replay append to the same list, so the transcript keeps the order in
    // which lines were produced.
    ui::driver::ReplayServices services([&](const QString& l) { lines << l; });
    services.install();
    ui::driver::Replay::Host host;
    host.open = [this](const QString& code, const QStringList& login, QString*) { return openScreen(code, login); };
    ui::driver::Replay replay(host, services, [&](const QString& l) { lines << l; });
    // The script's own login lines are applied before this base, so they win.
    replay.setBaseLogin(setup_.login);

    auto readBack = [&](const QString& line) {
        if (line.startsWith("#FILE ")) {
            // mid(6) strips "#FILE ", and removing '\r' lets a CRLF file give the same LINE
            // entries as an LF file.
            for (const QString& l : readText(tmp + "/" + line.mid(6)).split('\n', Qt::SkipEmptyParts))
                lines << "LINE " + QString(l).remove('\r');
            return;
        }
        for (const auto& row : server->query(line.mid(3).toStdString())) {
            QStringList cells;
            for (const std::string& c : row) cells << QString::fromStdString(c);
            lines << "ROW " + cells.join('|');
        }
    };
    auto isReadBack = [](const QString& line) { return line.startsWith("#? ") || line.startsWith("#FILE "); };

    int status = 0;
    if (setup_.readBacksAtEnd) {
        status = replay.run(script);
    } else {
        // The script runs in pieces cut at its read-back lines; after each piece the line runs.
        QString piece;
        // Empty lines are kept, and each line gets back its '\n' inside the piece.
        for (const QString& line : script.split('\n')) {
            if (!isReadBack(line)) {
                piece += line + '\n';
                continue;
            }
            // The piece before a read-back runs first, so the select sees the state at that point;
            // a failure stops before the read-back is echoed.
            status = replay.run(piece);
            piece.clear();
            if (status != 0) break;
            lines << line;
            readBack(line);
        }
        // The tail after the last read-back runs only if every earlier piece succeeded.
        if (status == 0) status = replay.run(piece);
    }
    // Uninstalling comes before the ASSERT, which would otherwise return and leave the services
    // installed.
    services.uninstall();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QApplication::processEvents();
    ASSERT_EQ(status, 0) << replay.errorText().toStdString() << "\n" << lines.join("\n").toStdString();
    // Here the selects run after every screen has closed, and only their ROW and LINE lines are
    // added.
    if (setup_.readBacksAtEnd)
        for (const QString& line : script.split('\n'))
            if (isReadBack(line)) readBack(line);

    if (setup_.lineFilter)
        for (QString& line : lines) line = setup_.lineFilter(line);
    QString got = lines.join('\n') + '\n';
    // Paths go back to placeholders, so the transcript does not depend on the test's directory.
    got.replace(tmp, "$TMP");
    if (!setup_.filesDir.isEmpty()) got.replace(setup_.filesDir, "$FILES");
    if (qEnvironmentVariableIsSet("ZORVIK_UPDATE_TRANSCRIPTS")) {
        QFile f(base + ".transcript");
        // Truncate leaves no old tail behind, and writing returns without any comparison.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(got.toUtf8());
        return;
    }
    const QString want = readText(base + ".transcript");
    if (got == want) return;
    // The first line that differs, with the lines before it, then the whole transcript.
    const QStringList g = got.split('\n'), w = want.split('\n');
    qsizetype i = 0;
    while (i < g.size() && i < w.size() && g[i] == w[i]) ++i;
    QString where;
    for (qsizetype k = std::max<qsizetype>(0, i - 3); k < i; ++k) where += "    " + g[k] + "\n";
    ADD_FAILURE() << "the transcript differs from " << (base + ".transcript").toStdString() << " at line " << i + 1
                  << ":\n" << where.toStdString() << "  want: " << (i < w.size() ? w[i] : "<end>").toStdString()
                  << "\n  got:  " << (i < g.size() ? g[i] : "<end>").toStdString() << "\nwhole transcript:\n"
                  << got.toStdString();
}

}  // namespace testsupport
