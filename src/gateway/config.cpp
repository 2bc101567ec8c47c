/*
 * Locates and reads Config.ini and, where a scrambled copy Config.exe exists, keeps only that copy
 * on disk between reads. ReadConfigKeys and LoadServiceConfig both follow the same order. First
 * preparePlainFromCopy brings the plain file up to date from the copy. Then openConfig makes the
 * host directory current and parses the file with IniText. Finally the plain file is removed once
 * a copy exists. Scrambler's cipher serves both directions through crypt and cryptFile.
 */
#include "config.h"

#include "context.h"
#include "tgloble.h"

#include "atmi/atmi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

#include <unistd.h>

#include <vector>

namespace TGloble {

namespace {

// Empty means no override; HostDirectory then falls back to the executable's directory.
QString g_hostDirectory;

QString executableDirectory() {
    // applicationDirPath needs an application object, so earlier calls take the path of the
    // kernel's link to the running program.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // No application object yet: ask the kernel where the running program lives.
    std::vector<char> buffer(4096);
    // readlink writes no terminator; only the n bytes it reports are used.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    // Without the link, for example when /proc is absent, the current directory is used.
    if (n <= 0) return QDir::currentPath();
    return QFileInfo(QFile::decodeName(QByteArray(buffer.data(), int(n)))).absolutePath();
}

// An INI file held in memory: sections and keys compare ignoring case, the first matching
// line wins, values are trimmed. Lines starting with ';' or '#' are comments.
class IniText {
public:
    IniText() = default;
    explicit IniText(const QByteArray& content) {
        QByteArray text = content;
        // A UTF-8 byte order mark is dropped so that a first line "[PUBLIC]" still starts with
        // '['.
        if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
        QString section;
        for (const QByteArray& raw : text.split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                // "[ PUBLIC ]" gives section "PUBLIC"; keys before any header belong to the empty
                // section.
                section = line.mid(1, line.size() - 2).trimmed();
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            // eq is -1 without '=' and 0 for an empty key; both lines are skipped. Only the first
            // '=' splits, so "a=b=c" gives key "a" and value "b=c".
            if (eq <= 0) continue;
            entries_.push_back({section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
        }
    }

    static IniText load(const QString& path) {
        QFile f(path);
        // A missing or unreadable file gives an empty IniText whose every value is empty.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return IniText(f.readAll());
    }

    QString value(const QString& section, const QString& key) const {
        // Linear scan in file order, so a repeated key keeps its first value.
        for (const Entry& e : entries_)
            if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
        return {};
    }

private:
    struct Entry {
        QString section, key, value;
    };
    std::vector<Entry> entries_;
};

// Opens the configuration the way ReadConfigValue does: the host program's directory becomes
// the current directory and "./Config.ini" is read.
IniText openConfig() {
    const QString dir = HostDirectory();
    // A failed change only warns; the relative read then goes against whatever directory is
    // current.
    if (!QDir::setCurrent(dir)) qWarning("zorvik: cannot change to the host directory %s", qPrintable(dir));
    return IniText::load(QStringLiteral("./Config.ini"));
}

bool exists(const QString& path) { return QFileInfo::exists(path); }

// Makes "Config.ini" hold the current configuration when a scrambled copy exists. A plain
// file that is newer than the copy was put there by hand (a changed configuration): it is
// scrambled into the copy instead of being overwritten by the older copy, so the change is
// kept when the plain file is removed afterwards.
void preparePlainFromCopy(const QString& plain, const QString& scrambled) {
    if (!exists(scrambled)) return;
    QString error;
    const QFileInfo p(plain), s(scrambled);
    // Only a strictly newer plain file wins; equal times unscramble the copy over it.
    if (p.exists() && p.lastModified() > s.lastModified()) {
        if (!Scrambler::ScrambleFile(plain, scrambled, &error)) qWarning("zorvik: %s", qPrintable(error));
        return;
    }
    if (!Scrambler::UnscrambleFile(scrambled, plain, &error)) qWarning("zorvik: %s", qPrintable(error));
}

void removeFile(const QString& path) {
    if (exists(path) && !QFile::remove(path)) qWarning("zorvik: cannot remove %s", qPrintable(path));
}

// One routine serves both directions. A 16-bit register starting at the key masks each byte with
// its high byte, then advances on the scrambled byte of the pair.
QByteArray crypt(const QByteArray& in, std::uint16_t key, bool scrambling) {
    QByteArray out(in.size(), Qt::Uninitialized);
    std::uint16_t k = key;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(in[i]);
        // With the default key 9461 the register's high byte is 36, so the first byte is XORed
        // with 36.
        const auto o = static_cast<std::uint8_t>(b ^ (k >> 8));
        out[i] = static_cast<char>(o);
        // The scrambled byte is the output when scrambling and the input when unscrambling. The
        // register therefore advances identically both ways, and Unscramble(Scramble(x)) equals x.
        const std::uint32_t c = scrambling ? o : b;
        // Computed in 32 bits and cut back to 16, which keeps the register modulo 65536.
        k = static_cast<std::uint16_t>((c + k) * Scrambler::Multiplier + Scrambler::Increment);
    }
    return out;
}

bool cryptFile(const QString& from, const QString& to, bool scrambling, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(from, in.errorString());
        return false;
    }
    const QByteArray data = crypt(in.readAll(), Scrambler::Key, scrambling);
    in.close();
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file in
    // place.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
        return false;
    }
    return true;
}

}  // namespace

QString HostDirectory() { return g_hostDirectory.isEmpty() ? executableDirectory() : g_hostDirectory; }

void setHostDirectory(const QString& directory) {
    // Stored as an absolute path because openConfig later changes the current directory, which
    // would shift a relative one.
    g_hostDirectory = directory.isEmpty() ? QString() : QDir(directory).absolutePath();
}

QString ConfigFilePath() { return QDir(HostDirectory()).filePath(QStringLiteral("Config.ini")); }

QString ScrambledConfigPath() { return QDir(HostDirectory()).filePath(QStringLiteral("Config.exe")); }

QString TConfig::ReadConfigValue(const QString& key) { return ReadConfigValue(QStringLiteral("PUBLIC"), key); }

QString TConfig::ReadConfigValue(const QString& section, const QString& key) {
    return openConfig().value(section, key);
}

QStringList ReadConfigKeys(const QString& section, const QStringList& keys) {
    const QString plain = ConfigFilePath();
    const QString scrambled = ScrambledConfigPath();
    // Ensures the plain file holds the current configuration before it is read.
    preparePlainFromCopy(plain, scrambled);
    const IniText ini = openConfig();
    QStringList values;
    values.reserve(keys.size());
    for (const QString& key : keys) values << ini.value(section, key);
    // After reading, the plain file is removed only once a scrambled copy exists, creating the
    // copy first when missing.
    if (exists(plain)) {
        if (!exists(scrambled)) {
            QString error;
            // Without a copy the plain file stays, rather than losing the configuration.
            if (!Scrambler::ScrambleFile(plain, scrambled, &error)) {
                qWarning("zorvik: %s", qPrintable(error));
                // A failed scramble returns with the plain file still on disk.
                return values;
            }
        }
        removeFile(plain);
    }
    return values;
}

bool LoadServiceConfig() {
    const QString plain = ConfigFilePath();
    const QString scrambled = ScrambledConfigPath();
    preparePlainFromCopy(plain, scrambled);
    // With neither file present it returns before tpterm, so the current connection and the
    // addresses stay as they were.
    if (!exists(plain)) return false;

    IniText ini = openConfig();
    const QString random = ini.value(QStringLiteral("ENV"), QStringLiteral("RANDOM"));
    const QString envSection = !random.isEmpty() && random != QLatin1String("0") ? QStringLiteral("PUBLIC")
                                                                                 : QStringLiteral("ENV");
    // Ends any open connection first. The next TTdeCon::Connect then calls tpinit under the
    // environment read here.
    atmi::tpterm();
    // The transport reads the plain file itself, which is why its removal waits until the end.
    atmi::tuxreadenv(QFile::encodeName(plain).constData(), envSection.toUtf8().constData());

    // Every address comes from [PUBLIC]; a missing key leaves that address empty.
    auto pub = [&](const char* key) { return ini.value(QStringLiteral("PUBLIC"), QString::fromLatin1(key)); };
    ServiceAddresses& a = addresses();
    a.PUBAddr = pub("PUBAddr");
    a.TWMAddr = pub("TWMAddr");
    a.TSMAddr = pub("TSMAddr");
    a.TPMAddr = pub("TPMAddr");
    a.TBMAddr = pub("TBMAddr");
    a.TNAAddr = pub("TNAAddr");
    a.TCMAddr = pub("TCMAddr");
    a.TRMAddr = pub("TRMAddr");
    a.TRAAddr = pub("TRAAddr");
    a.TSAAddr = pub("TSAAddr");
    a.TIQAddr = pub("TIQAddr");
    a.TMCAddr = pub("TMCAddr");
    ConfigValues& c = config();
    c.oldSiteID = ini.value(QStringLiteral("LOGIN"), QStringLiteral("oldSiteID"));
    c.oldStaffID = ini.value(QStringLiteral("LOGIN"), QStringLiteral("oldStaffID"));
    c.AVIDIR = ini.value(QStringLiteral("AVI"), QStringLiteral("AVIDIR"));
    c.HELPDIR = ini.value(QStringLiteral("HELP"), QStringLiteral("HELPDIR"));
    // operateid goes into the login context, not into config().
    login().operateid = ini.value(QStringLiteral("MSM"), QStringLiteral("operateid"));
    c.operatename = ini.value(QStringLiteral("MSM"), QStringLiteral("operatename"));
    c.machineid = ini.value(QStringLiteral("MSM"), QStringLiteral("machineid"));
    c.PdfDir = ini.value(QStringLiteral("PRINT"), QStringLiteral("PdfDir"));

    // A plain file without a copy stays, as in ReadConfigKeys.
    if (exists(scrambled)) removeFile(plain);
    return true;
}

QString GetServerTime() {
    QString result;
    // Failures surface as Error from the query object; any of them gives an empty result.
    try {
        TTdeCon q;
        q.setWsnAddr(addresses().PUBAddr);
        // The column alias NowSysdate is the name read back below.
        q.setSql(QStringLiteral("SELECT TO_CHAR(SYSDATE,'YYYY-MM-DD HH24:MI:SS') NowSysdate  FROM DUAL"));
        q.Open();
        if (q.Active() && q.RecordCount() > 0) result = q.FieldByName(QStringLiteral("NowSysdate"));
        q.Close();
    } catch (const Error&) {
        return {};
    }
    return result;
}

namespace Scrambler {

QByteArray Scramble(const QByteArray& plain, std::uint16_t key) { return crypt(plain, key, true); }

QByteArray Unscramble(const QByteArray& scrambled, std::uint16_t key) { return crypt(scrambled, key, false); }

bool ScrambleFile(const QString& from, const QString& to, QString* error) { return cryptFile(from, to, true, error); }

bool UnscrambleFile(const QString& from, const QString& to, QString* error) {
    return cryptFile(from, to, false, error);
}

}  // namespace Scrambler

}  // namespace TGloble
