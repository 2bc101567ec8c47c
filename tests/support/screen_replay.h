// Screens worked by replay scripts against the in-process server.
//
// A test program names its replay folder, its fixture SQL, the operator's login values and how
// a function code becomes a screen; ScreenFixture starts a fresh server over db/schema.sql and
// the fixtures for each test, points the client at it, loads the parameter table and logs the
// operator in. runReplay(name) runs <replay folder>/<name>.replay through the screen driver and
// compares what it prints with <name>.transcript beside it:
//   - <name>.sql beside the script, when there is one, is loaded after the fixtures;
//   - in the script $FILES is the program's files folder and $TMP the test's fresh directory
//     (both written back as $FILES and $TMP in the transcript);
//   - a line "#? <select>" reads the database: every row it returns is added to the transcript
//     as "ROW <columns joined by |>". By default the script is cut at these lines, the select
//     runs at that point (no dialog may be open there) and the line itself is kept in the
//     transcript; with readBacksAtEnd the selects run after the whole script, unechoed;
//   - a line "#FILE <name>" adds the lines of $TMP/<name> as "LINE <text>".
// ZORVIK_UPDATE_TRANSCRIPTS=1 writes the transcripts instead of comparing (review the diff).
#pragma once

#include "test_server.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace testsupport {

// A UTF-8 file's text; empty when it cannot be read.
QString readText(const QString& path);

// The scripts of dir matching pattern, without ".replay", in name order.
std::vector<std::string> replayScripts(const QString& dir, const QString& pattern = QStringLiteral("*.replay"));

// A script name as a test name (anything not a letter or digit becomes '_').
std::string replayTestName(const ::testing::TestParamInfo<std::string>& info);

// Login values from NAME=VALUE lines onto TGloble::login(); the first line of a name wins (a
// replay puts its own values before the base login), unknown names are ignored.
void applyLogin(const QStringList& lines);

struct ScreenReplaySetup {
    QString replayDir;                                      // absolute
    QString filesDir;                                       // $FILES in the scripts, when set
    std::vector<std::string> fixtures;                      // absolute, loaded in order
    QStringList login;                                      // NAME=VALUE lines
    std::function<QWidget*(const QString& code)> create;    // nullptr for an unknown code
    QSize size{1100, 700};
    bool readBacksAtEnd = false;                            // see above
    std::function<QString(QString)> lineFilter;             // applied to each transcript line
};

class ScreenFixture : public ::testing::Test {
protected:
    explicit ScreenFixture(ScreenReplaySetup setup) : setup_(std::move(setup)) {}

    void SetUp() override { start(ownFixtures()); }
    void TearDown() override;
    // SQL files a test loads after the program's fixtures.
    virtual std::vector<std::string> ownFixtures() const { return {}; }

    // A fresh server over the fixtures and the extra SQL files, the client pointed at it, the
    // parameter table loaded and the operator logged in.
    void start(const std::vector<std::string>& extra);

    // The screen as ShowForm hands it over, the login values given applied first; nullptr for
    // an unknown code.
    QWidget* openScreen(const QString& code, const QStringList& login = {}) const;

    // Runs <replayDir>/<name>.replay and compares its transcript.
    void runReplay(const std::string& name);

    const ScreenReplaySetup& setup() const { return setup_; }

    std::unique_ptr<TestServer> server;
    QString tmp;  // the test's fresh directory (the current one)

private:
    ScreenReplaySetup setup_;
};

// <dir>/<name>.sql when there is one.
std::vector<std::string> scriptFixtures(const QString& dir, const std::string& name);

// One test per script of the fixture's replay folder, each over its own .sql as well:
//   using ReplayScript = testsupport::ReplayScripts<ScreenTest>;
//   TEST_P(ReplayScript, PrintsItsTranscript) { runReplay(GetParam()); }
template <class Fixture>
class ReplayScripts : public Fixture, public ::testing::WithParamInterface<std::string> {
protected:
    std::vector<std::string> ownFixtures() const override {
        return scriptFixtures(this->setup().replayDir, this->GetParam());
    }
};

}  // namespace testsupport
