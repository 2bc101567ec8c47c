/*
 * Reads number files from bytes into numbers, non-number lines and a stopping point, and writes
 * number lists back out. Reading checks for control bytes, then decodes, normalises line breaks
 * and scans lines until the first blank one.
 */
#include "numberfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace screens {

bool IsNumberText(const QString& text) {
    // Only ASCII 0 to 9 pass, so full-width digits, signs and spaces fail. An empty text or one of
    // 21 or more characters fails too.
    if (text.isEmpty() || text.size() > 20) return false;
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    return true;
}

namespace {

bool looksLikeText(const QByteArray& content) {
    for (char c : content) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\t' || b == '\n' || b == '\r' || b == '\f') continue;
        // Bytes of 0x80 and above are allowed, so UTF-8 and GB18030 text pass this check.
        if (b < 0x20 || b == 0x7F) return false;
    }
    return true;
}

QString decode(QByteArray content) {
    // The UTF-8 byte-order mark is removed before decoding so that it does not become part of the
    // first number.
    if (content.startsWith("\xEF\xBB\xBF")) content.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(content);
    if (!utf8.hasError()) return text;
    QStringDecoder gb("GB18030");
    // If UTF-8 decoding reports an error, GB18030 is tried; if that codec is unavailable, the
    // bytes are read as Latin-1.
    if (gb.isValid()) return gb(content);
    return QString::fromLatin1(content);
}

}  // namespace

NumberFile ParseNumberText(const QByteArray& content) {
    NumberFile file;
    if (!looksLikeText(content)) {
        file.status = NumberFile::NotText;
        return file;
    }
    QString text = decode(content);
    // CRLF is replaced before lone CR; in the other order each CRLF would become two breaks, and
    // the empty line between them would stop reading.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // The text's own last line break leaves one empty piece that is the end of the file.
        if (i == lines.size() - 1 && lines[i].isEmpty()) break;
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) {
            file.stoppedAtLine = i + 1;
            break;
        }
        if (IsNumberText(line))
            file.numbers << line;
        else
            file.notNumbers << NumberLine{i + 1, line};
    }
    return file;
}

NumberFile ReadNumberFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        NumberFile file;
        file.status = NumberFile::CannotOpen;
        file.error = f.errorString();
        return file;
    }
    return ParseNumberText(f.readAll());
}

bool WriteNumberFile(const QString& path, const QStringList& numbers, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    // Each number is written in UTF-8 followed by CRLF, so an empty list produces an empty file.
    for (const QString& n : numbers) f.write((n + QStringLiteral("\r\n")).toUtf8());
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was.
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

QString NotNumbersText(const QList<NumberLine>& lines, int maxShown) {
    // The count covers every line, while the loop lists at most maxShown of them. With 25 lines
    // and the default of 20, twenty are listed and then "……".
    QString text = QStringLiteral("以下%1行不是号码，没有导入：").arg(lines.size());
    for (int i = 0; i < lines.size() && i < maxShown; ++i)
        text += QStringLiteral("\n第%1行：%2").arg(lines[i].line).arg(lines[i].text);
    if (lines.size() > maxShown) text += QStringLiteral("\n……");
    return text;
}

}  // namespace screens
