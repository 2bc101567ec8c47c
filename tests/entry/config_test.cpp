// Config.ini and its scrambled copy, the transport environment, the service addresses and the
// server clock.
#include "entry_support.h"

#include "atmi/atmi.h"
#include "gateway/config.h"
#include "gateway/context.h"
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdlib>

using namespace TGloble;
using entrytest::readFile;
using entrytest::writeFile;

namespace {

// Test fixture text. Spaces around the PUBAddr value and a comment line check trimming and comment
// handling. ZORVIK_TEST_ENV_FROM has different values in [PUBLIC] and [ENV], so a test can tell
// which section reached the environment. The FTP keys contain dots and dashes.
const QByteArray kConfig =
    "; the demo counter\n"
    "[PUBLIC]\n"
    "PUBAddr = 10.0.0.1:7001 \n"
    "TWMAddr=10.0.0.2:7002\nTSMAddr=10.0.0.3:7003\nTPMAddr=10.0.0.4:7004\nTBMAddr=10.0.0.5:7005\n"
    "TNAAddr=a6\nTCMAddr=a7\nTRMAddr=a8\nTRAAddr=a9\nTSAAddr=a10\nTIQAddr=a11\nTMCAddr=a12\n"
    "ZORVIK_TEST_ENV_FROM=public\n"
    "[LOGIN]\noldSiteID=01000012\noldStaffID=010002\n"
    "[AVI]\nAVIDIR=/srv/avi\n[HELP]\nHELPDIR=/srv/help\n"
    "[MSM]\noperateid=OP9\noperatename=营业前台\nmachineid=PC-07\n"
    "[ENV]\nRANDOM=0\nZORVIK_TEST_ENV_FROM=env\n"
    "[FTP]\nlibzorvik.so=1.0.3\nzorvik-host=1.0.1\n";

class ConfigTest : public ::testing::Test {
protected:
    // Each test gets a fresh host directory, where Config.ini is the plain file and Config.exe the
    // scrambled copy. The global addresses and config values are reset and the marker variable is
    // unset, so nothing left by an earlier test can satisfy a check.
    void SetUp() override {
        dir = QString::fromStdString(testsupport::makeTempDir());
        setHostDirectory(dir);
        plain = dir + "/Config.ini";
        copy = dir + "/Config.exe";
        addresses() = {};
        config() = {};
        ::unsetenv("ZORVIK_TEST_ENV_FROM");
        ui::setDialogs(&dialogs);
    }
    // Ends any transport connection a test opened and detaches the host directory and dialog hook.
    void TearDown() override {
        atmi::tpterm();
        setHostDirectory({});
        ui::setDialogs(nullptr);
    }
    // Returns an empty string while the variable is unset.
    static QString envFrom() { return QString::fromLocal8Bit(qgetenv("ZORVIK_TEST_ENV_FROM")); }
    // Backdates a file so a test can decide which of the plain file and the copy is newer. A
    // failed ASSERT here only returns from this helper, not from the calling test.
    static void setModified(const QString& path, const QDateTime& when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }

    QString dir, plain, copy;
    ui::ScriptedDialogs dialogs;
};

TEST(Scrambler, KnownBytes) {
    // 9461 = 0x24F5: the first byte is XORed with 0x24; the register then moves on with the
    // scrambled byte.
    EXPECT_EQ(Scrambler::Scramble(QByteArray(4, '\0')).toHex(), "24b4e465");
    EXPECT_EQ(Scrambler::Scramble("[PUBLIC]").toHex(), "7f0cd3054b9e3ced");
    // Unscramble reverses Scramble on the same bytes.
    EXPECT_EQ(Scrambler::Unscramble(QByteArray::fromHex("7f0cd3054b9e3ced")), "[PUBLIC]");
}

// The seeded generator makes the 70000 random bytes the same on every run. Together with the empty
// input, all 256 byte values and kConfig, it checks that the length is kept, that the round trip
// is exact and that non-empty data always changes.
TEST(Scrambler, RoundTripOnArbitraryBytes) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    QByteArray random(70000, Qt::Uninitialized);
    QRandomGenerator gen(20261212);
    for (char& c : random) c = char(gen.bounded(256));
    for (const QByteArray& data : {QByteArray(), all, random, kConfig}) {
        const QByteArray scrambled = Scrambler::Scramble(data);
        ASSERT_EQ(scrambled.size(), data.size());
        EXPECT_EQ(Scrambler::Unscramble(scrambled), data);
        if (!data.isEmpty()) {
            EXPECT_NE(scrambled, data);
        }
    }
}

TEST_F(ConfigTest, ScrambleFileRoundTrip) {
    writeFile(plain, kConfig);
    QString error;
    ASSERT_TRUE(Scrambler::ScrambleFile(plain, copy, &error)) << error.toStdString();
    EXPECT_EQ(readFile(copy), Scrambler::Scramble(kConfig));
    ASSERT_TRUE(Scrambler::UnscrambleFile(copy, dir + "/back.ini", &error));
    EXPECT_EQ(readFile(dir + "/back.ini"), kConfig);
    // A missing input file makes ScrambleFile return false and name the file in the error.
    EXPECT_FALSE(Scrambler::ScrambleFile(dir + "/missing.ini", copy, &error));
    EXPECT_TRUE(error.contains("missing.ini"));
}

TEST_F(ConfigTest, ReadConfigValue) {
    // A second [PUBLIC] section repeats PUBAddr; the expected value shows that the first
    // occurrence is read.
    writeFile(plain, kConfig + "[PUBLIC]\nPUBAddr=second section line\n");
    // Moves away from the host directory; the next checks show that ReadConfigValue makes the host
    // directory current again.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    EXPECT_EQ(TConfig::ReadConfigValue("PUBAddr"), "10.0.0.1:7001");  // trimmed, [PUBLIC] by default
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(dir).canonicalFilePath());
    // Section and key names match regardless of case; a missing key or section gives an empty
    // string.
    EXPECT_EQ(TConfig::ReadConfigValue("msm", "OPERATENAME"), "营业前台");
    EXPECT_EQ(TConfig::ReadConfigValue("MSM", "nosuchkey"), "");
    EXPECT_EQ(TConfig::ReadConfigValue("NOSECTION", "PUBAddr"), "");
    EXPECT_EQ(ReadConfigValue("FTP", "libzorvik.so"), "1.0.3");
}

TEST_F(ConfigTest, LoadServiceConfigReadsEveryKeyAndLeavesAPlainFile) {
    writeFile(plain, kConfig);
    // A value set before loading is overwritten by operateid from [MSM].
    login().operateid = "from the login list";
    ASSERT_TRUE(LoadServiceConfig());
    const ServiceAddresses& a = addresses();
    EXPECT_EQ(QStringList({a.PUBAddr, a.TWMAddr, a.TSMAddr, a.TPMAddr, a.TBMAddr, a.TNAAddr, a.TCMAddr, a.TRMAddr,
                           a.TRAAddr, a.TSAAddr, a.TIQAddr, a.TMCAddr}),
              QStringList({"10.0.0.1:7001", "10.0.0.2:7002", "10.0.0.3:7003", "10.0.0.4:7004", "10.0.0.5:7005", "a6",
                           "a7", "a8", "a9", "a10", "a11", "a12"}));
    const ConfigValues& c = config();
    EXPECT_EQ(QStringList({c.oldSiteID, c.oldStaffID, c.AVIDIR, c.HELPDIR, c.operatename, c.machineid}),
              QStringList({"01000012", "010002", "/srv/avi", "/srv/help", "营业前台", "PC-07"}));
    EXPECT_EQ(login().operateid, "OP9");
    // With RANDOM=0 the value from [ENV] is placed in the environment.
    EXPECT_EQ(envFrom(), "env");
    // When only the plain file exists, it is left untouched and no scrambled copy is written.
    EXPECT_EQ(readFile(plain), kConfig);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// line replaces "RANDOM=0\n" in kConfig, and section is the value the environment must then hold.
struct RandomCase {
    const char* line;
    const char* section;
};

[[maybe_unused]] void PrintTo(const RandomCase& c, std::ostream* os) { *os << c.line; }

class EnvSectionTest : public ConfigTest, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(EnvSectionTest, RandomChoosesTheEnvironmentSection) {
    QByteArray text = kConfig;
    text.replace("RANDOM=0\n", GetParam().line);
    writeFile(plain, text);
    ASSERT_TRUE(LoadServiceConfig());
    EXPECT_EQ(envFrom(), GetParam().section);
}

// Zero, empty, absent and space-padded zero all keep the [ENV] value; 1 and 7 leave the value from
// [PUBLIC].
INSTANTIATE_TEST_SUITE_P(Random, EnvSectionTest,
                         ::testing::Values(RandomCase{"RANDOM=0\n", "env"}, RandomCase{"RANDOM=\n", "env"},
                                           RandomCase{"", "env"}, RandomCase{"RANDOM= 0 \n", "env"},
                                           RandomCase{"RANDOM=1\n", "public"}, RandomCase{"RANDOM=7\n", "public"}));

// With only the scrambled copy present, the keys are read from it, the copy is left unchanged and
// no plain file appears.
TEST_F(ConfigTest, LoadServiceConfigUnscramblesTheCopyAndLeavesOnlyIt) {
    writeFile(copy, Scrambler::Scramble(kConfig));
    ASSERT_TRUE(LoadServiceConfig());
    EXPECT_EQ(addresses().TBMAddr, "10.0.0.5:7005");
    EXPECT_FALSE(QFileInfo::exists(plain));
    EXPECT_EQ(readFile(copy), Scrambler::Scramble(kConfig));
}

TEST_F(ConfigTest, WithoutAnyFileNothingChanges) {
    addresses().PUBAddr = "kept:1";
    config().AVIDIR = "kept";
    // Without either file, loading returns false and earlier global values stay as they were.
    EXPECT_FALSE(LoadServiceConfig());
    EXPECT_EQ(addresses().PUBAddr, "kept:1");
    EXPECT_EQ(config().AVIDIR, "kept");
}

TEST_F(ConfigTest, LoadServiceConfigEndsTheTransportConnection) {
    testsupport::TestServer server;
    // A connection is opened through WSNADDR first, so the test can check that loading ends it.
    ASSERT_EQ(atmi::tuxputenv(("WSNADDR=" + server.wsnaddr()).c_str()), 0);
    ASSERT_EQ(atmi::tpinit(), 1);
    writeFile(plain, entrytest::configFor(server));
    ASSERT_TRUE(LoadServiceConfig());
    EXPECT_EQ(atmi::tpterm(), -1);  // nothing left to end
}

TEST_F(ConfigTest, ReadConfigKeysTurnsAPlainFileIntoTheScrambledCopy) {
    writeFile(plain, kConfig);
    // A missing key gives an empty entry at its position. The plain file is then replaced by its
    // scrambled copy.
    EXPECT_EQ(ReadConfigKeys("FTP", {"libzorvik.so", "zorvik-host", "missing"}), QStringList({"1.0.3", "1.0.1", ""}));
    EXPECT_FALSE(QFileInfo::exists(plain));
    EXPECT_EQ(Scrambler::Unscramble(readFile(copy)), kConfig);
    // Read again from the copy alone.
    EXPECT_EQ(ReadConfigKeys("PUBLIC", {"TSMAddr"}), QStringList({"10.0.0.3:7003"}));
    EXPECT_FALSE(QFileInfo::exists(plain));
}

TEST_F(ConfigTest, AHandEditedPlainFileBesideTheCopyIsKept) {
    writeFile(copy, Scrambler::Scramble(kConfig));
    QByteArray edited = kConfig;
    edited.replace("10.0.0.1:7001", "10.9.9.9:7001");
    writeFile(plain, edited);
    // The plain file is newer than the copy. Its edited address is used, then it is scrambled into
    // the copy and removed.
    setModified(copy, QDateTime::currentDateTime().addSecs(-60));
    ASSERT_TRUE(LoadServiceConfig());
    EXPECT_EQ(addresses().PUBAddr, "10.9.9.9:7001");
    EXPECT_FALSE(QFileInfo::exists(plain));
    EXPECT_EQ(Scrambler::Unscramble(readFile(copy)), edited);
}

TEST_F(ConfigTest, AStalePlainFileGivesWayToANewerCopy) {
    QByteArray stale = kConfig;
    stale.replace("10.0.0.1:7001", "10.0.0.0:1");
    writeFile(plain, stale);
    writeFile(copy, Scrambler::Scramble(kConfig));
    // This time the copy is newer. Its values win, and the stale plain file is deleted without
    // replacing the copy.
    setModified(plain, QDateTime::currentDateTime().addSecs(-60));
    EXPECT_EQ(ReadConfigKeys("PUBLIC", {"PUBAddr"}), QStringList({"10.0.0.1:7001"}));
    EXPECT_FALSE(QFileInfo::exists(plain));
    EXPECT_EQ(Scrambler::Unscramble(readFile(copy)), kConfig);
}

TEST_F(ConfigTest, GetServerTime) {
    testsupport::TestServer server;
    addresses().PUBAddr = QString::fromStdString(server.address());
    const QString now = GetServerTime();
    // The server time must come back as "yyyy-MM-dd HH:mm:ss" and lie within two minutes of the
    // local clock.
    ASSERT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(now).hasMatch()) << now.toStdString();
    const QDateTime server_ = QDateTime::fromString(now, "yyyy-MM-dd HH:mm:ss");
    EXPECT_LT(std::abs(server_.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_F(ConfigTest, GetServerTimeIsEmptyWhenTheQueryFails) {
    // An address where the query fails gives an empty string rather than a time.
    addresses().PUBAddr = "127.0.0.1:1";
    EXPECT_EQ(GetServerTime(), "");
}

}  // namespace
