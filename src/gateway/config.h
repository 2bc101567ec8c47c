// The service configuration: "Config.ini" beside the host program (or its scrambled copy
// "Config.exe"), the transport environment it carries, the listener addresses and further
// keys, and the server clock.
//
// Every value is read as a string, empty when missing, trimmed. Sections and keys compare
// ignoring case; the first matching line wins.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace TGloble {

// The host program's directory: the directory of the running executable. A host that keeps
// its files elsewhere (and the module's own tests) may set another one; an empty text goes
// back to the executable's directory.
QString HostDirectory();
void setHostDirectory(const QString& directory);

// HostDirectory() + "/Config.ini" and the scrambled copy, the same path with ".exe".
QString ConfigFilePath();
QString ScrambledConfigPath();

class TConfig {
public:
    // Makes the host program's directory the current directory (the call log and the
    // relative paths of the module resolve against it from then on), opens "./Config.ini" and
    // reads the key of the section (default "PUBLIC").
    static QString ReadConfigValue(const QString& key);
    static QString ReadConfigValue(const QString& section, const QString& key);
};

inline QString ReadConfigValue(const QString& section, const QString& key) {
    return TConfig::ReadConfigValue(section, key);
}

// Reads several keys of one section, one value per key, in order. When the scrambled copy
// exists it is unscrambled into "Config.ini" for the reading; afterwards only the scrambled
// copy stays on disk (a plain file without a copy is scrambled into one on first use).
QStringList ReadConfigKeys(const QString& section, const QStringList& keys);

// Prepares the configuration file, loads the transport environment (section "ENV", or
// "PUBLIC" when [ENV] RANDOM is set and not "0") after ending any transport connection, and
// fills addresses(), config() and login().operateid. Without any configuration file nothing
// changes and the result is false.
bool LoadServiceConfig();

// The database server's clock as "YYYY-MM-DD HH24:MI:SS" text, read at PUBAddr; empty when
// the query fails.
QString GetServerTime();

// The configuration file's scrambling: a byte stream cipher with a 16-bit key register k
// starting at the key. Each output byte is the input byte XOR the high byte of k; then
// k := (c + k) * 30718 + 18157 (mod 65536), where c is the scrambled byte of the pair.
namespace Scrambler {
constexpr std::uint16_t Key = 9461;
constexpr std::uint16_t Multiplier = 30718;
constexpr std::uint16_t Increment = 18157;

QByteArray Scramble(const QByteArray& plain, std::uint16_t key = Key);
QByteArray Unscramble(const QByteArray& scrambled, std::uint16_t key = Key);
// The whole file, written to the other name (replaced atomically). False with *error set
// when a file cannot be read or written.
bool ScrambleFile(const QString& from, const QString& to, QString* error = nullptr);
bool UnscrambleFile(const QString& from, const QString& to, QString* error = nullptr);
}  // namespace Scrambler

}  // namespace TGloble
