/*
 * Loads the parameter table file into one process-wide optional table grouped by para_id, and
 * answers lookups from it. Reader checks each integer and string length against the bytes left
 * before reading. parse throws StaticDataError naming the file on any mismatch, so held() is only
 * ever replaced by a fully parsed table.
 */
#include "staticdata.h"

#include "config.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cstring>
#include <optional>

namespace TGloble {

namespace {

struct Table {
    QHash<QString, QList<ParamRow>> byId;
    // The total count declared in the file, across all identifiers.
    int rows = 0;
};

std::optional<Table>& held() {
    static std::optional<Table> t;
    return t;
}

// Reads the little-endian integers and strings of the file, refusing anything that runs past
// its end.
class Reader {
public:
    explicit Reader(const QByteArray& data) : data_(data) {}
    bool u32(quint32& v) {
        // With fewer than four bytes left it fails without moving the position.
        if (data_.size() - pos_ < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(data_.constData() + pos_);
        v = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        pos_ += 4;
        return true;
    }
    bool string(QString& s) {
        quint32 n = 0;
        // The comparison is done in 64 bits, so a declared length larger than the bytes left is
        // refused, not read past the end.
        if (!u32(n) || quint64(data_.size() - pos_) < n) return false;
        s = QString::fromUtf8(data_.constData() + pos_, qsizetype(n));
        pos_ += qsizetype(n);
        return true;
    }
    bool skipMagic() {
        const auto n = qsizetype(std::strlen(StaticData::Magic));
        // Only the four magic bytes are compared, not the terminator of the constant.
        if (data_.size() < n || std::memcmp(data_.constData(), StaticData::Magic, std::size_t(n)) != 0) return false;
        pos_ = n;
        return true;
    }
    qsizetype remaining() const { return data_.size() - pos_; }

private:
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

// Every message about the file ends with how to make it again.
QString howToMake(const QString& path) {
    return QStringLiteral("请运行 ./run demo 生成该文件，或用 zorvik-server --db 数据库文件 --export-static %1 从数据库导出。")
        .arg(path);
}

Table parse(const QByteArray& content, const QString& origin) {
    auto damaged = [&](const QString& why) {
        return StaticDataError(QStringLiteral("参数表文件 %1 已损坏：%2。").arg(origin, why) + howToMake(origin));
    };
    Reader r(content);
    if (!r.skipMagic()) throw damaged(QStringLiteral("文件不以 \"%1\" 开头").arg(QLatin1String(StaticData::Magic)));
    quint32 count = 0;
    if (!r.u32(count)) throw damaged(QStringLiteral("缺少行数"));
    // Every row takes at least its three lengths.
    if (quint64(count) * 12 > quint64(r.remaining()))
        throw damaged(QStringLiteral("文件声明有 %1 行，长度却不够").arg(count));
    Table t;
    for (quint32 i = 0; i < count; ++i) {
        QString id, code, name;
        if (!r.string(id) || !r.string(code) || !r.string(name))
            throw damaged(QStringLiteral("第 %1 行（共 %2 行）不完整").arg(i + 1).arg(count));
        // Rows of one identifier keep file order; order across identifiers is not kept.
        t.byId[id].append(ParamRow{code, name});
    }
    // Bytes after the last row refuse the whole file.
    if (r.remaining() != 0) throw damaged(QStringLiteral("最后一行之后多出 %1 个字节").arg(r.remaining()));
    t.rows = int(count);
    return t;
}

}  // namespace

QString StaticData::DefaultPath() { return QDir(HostDirectory()).filePath(QString::fromLatin1(FileName)); }

void StaticData::EnsureLoaded() {
    if (!held()) Load(DefaultPath());
}

void StaticData::Load(const QString& path) {
    QFile f(path);
    if (!f.exists())
        throw StaticDataError(QStringLiteral("找不到参数表文件 %1。").arg(path) + howToMake(path));
    if (!f.open(QIODevice::ReadOnly))
        throw StaticDataError(QStringLiteral("无法读取参数表文件 %1（%2）。").arg(path, f.errorString()) + howToMake(path));
    // parse throws before the assignment, so a damaged file leaves the held table untouched.
    held() = parse(f.readAll(), path);
}

void StaticData::LoadBytes(const QByteArray& content) {
    held() = parse(content, QString::fromLatin1(FileName));
}

bool StaticData::Loaded() { return held().has_value(); }

void StaticData::Unload() { held().reset(); }

QList<ParamRow> StaticData::rows(const QString& paraId) {
    if (!held()) return {};
    // Unknown identifiers give an empty list.
    return held()->byId.value(paraId.trimmed());
}

int StaticData::size() { return held() ? held()->rows : 0; }

}  // namespace TGloble
