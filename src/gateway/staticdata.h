// The static parameter table: the parameter rows (parameter identifier, code, name) that fill
// the pickers of many screens, kept in the file "StaticData.bin" beside the host program. It
// is loaded on the first ShowForm and kept for the life of the process; screens ask for the
// rows of one parameter identifier, in the order the file stores them.
//
// File format (written by `zorvik-server --export-static FILE`; all integers little-endian):
//   4 bytes   magic "ZSD1"
//   u32       number of rows
//   rows      each row three strings in the order para_id, code, name;
//             a string is a u32 byte length followed by that many bytes of UTF-8
// Nothing follows the last row. A file that does not match this exactly is refused.
#pragma once

#include "tgloble.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace TGloble {

struct ParamRow {
    QString code;
    QString name;
    bool operator==(const ParamRow&) const = default;
};

// A missing, unreadable or damaged parameter table file. The message (Chinese, for the
// operator) names the file and says how to make it: ./run demo, or zorvik-server --export-static.
class StaticDataError : public Error {
public:
    using Error::Error;
};

class StaticData {
public:
    static constexpr char FileName[] = "StaticData.bin";
    static constexpr char Magic[] = "ZSD1";

    // HostDirectory() + "/StaticData.bin".
    static QString DefaultPath();
    // Loads DefaultPath() unless a table is already loaded. Throws StaticDataError.
    static void EnsureLoaded();
    // Loads a file (or the bytes of one), replacing the table held. Throws StaticDataError
    // and keeps the table held when the file cannot be read or is damaged.
    static void Load(const QString& path);
    static void LoadBytes(const QByteArray& content);
    static bool Loaded();
    // Forgets the table (the next EnsureLoaded reads the file again).
    static void Unload();

    // The rows of a parameter identifier (trimmed; compared exactly), in stored order; empty
    // for an unknown identifier or when no table is loaded.
    static QList<ParamRow> rows(const QString& paraId);
    // Number of rows of the whole table.
    static int size();
};

}  // namespace TGloble
