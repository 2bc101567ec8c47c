// Number files of the number maintenance screens: plain text, one number per line. Reading
// stops at the first empty line or at the end of the file; exported lists are written the same
// way, one number per line in list order. No widgets here.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace screens {

// A line of a number file that is not a number, kept so that it can be shown to the operator.
struct NumberLine {
    int line = 0;  // from 1
    QString text;
};

struct NumberFile {
    enum Status { Read, CannotOpen, NotText };
    Status status = Read;
    QString error;                // why the file could not be opened
    QStringList numbers;          // the numbers read, in file order
    QList<NumberLine> notNumbers; // lines read that are not numbers (not in numbers)
    int stoppedAtLine = 0;        // the empty line that ended reading; 0 at the end of the file
};

// A number: 1 to 20 digits.
bool IsNumberText(const QString& text);

// The numbers of a file's content. A content with a NUL byte or other control characters
// than tab, line breaks and form feed is not text (nothing is read). UTF-8 (with or without
// its byte-order mark); other bytes are read as GB18030. Each line is trimmed; a line left
// empty ends the reading.
NumberFile ParseNumberText(const QByteArray& content);
NumberFile ReadNumberFile(const QString& path);

// Creates or overwrites the file with the numbers, one a line ("\r\n"). False with *error
// when it cannot be written.
bool WriteNumberFile(const QString& path, const QStringList& numbers, QString* error);

// The operator's message for the lines that are not numbers: at most maxShown of them, one a
// line ("第3行：abc"), then "……" when there are more.
QString NotNumbersText(const QList<NumberLine>& lines, int maxShown = 20);

}  // namespace screens
