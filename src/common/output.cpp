/*
 * Asks the operator for a file name and format through the save dialog, then writes the workbook
 * there. The dialog's 1-based filter index picks a row of a local table, and that row gives both
 * the extension to append and the format to write.
 */
#include "output.h"

#include "ui/filedialogs.h"
#include "ui/workbookfiles.h"

namespace common {

const QString kSaveBookFilter = QStringLiteral("All Workbook Files|(*.*)|") + QStringLiteral("Excel 97 (*.xls)|*.xls|") +
                                QStringLiteral("Formula One (*.vts)|*.vts|") + QStringLiteral("Tabbed Text (*.txt)|*.txt|") +
                                QStringLiteral("Tabbed Text Values Only (*.txt)|*.txt|") +
                                QStringLiteral("Formula One 3/4/5 (*.vts)|*.vts|") + QStringLiteral("Excel 5/95 (*.xls)|*.vts");

bool SaveBookAs(QWidget* parent, const ui::Workbook& book, const QString& title) {
    const auto choice = ui::fileDialogs().saveFile(parent, title, kSaveBookFilter, 1);
    // A cancelled dialog or an empty name writes nothing and still reports true.
    if (!choice || choice->path.isEmpty()) return true;

    struct Entry {
        const char* extension;
        ui::FileType type;
    };
    static const Entry kEntries[] = {
        {"", ui::FileType::Native},        {".xls", ui::FileType::Excel97},
        {".vts", ui::FileType::Native},    {".txt", ui::FileType::TabbedText},
        {".txt", ui::FileType::TabbedTextValuesOnly}, {".vts", ui::FileType::Native},
        {".xls", ui::FileType::Excel5},
    };
    // An index outside 1 to 7 falls back to entry 1, which appends nothing and writes the native
    // format.
    const int index = choice->filterIndex >= 1 && choice->filterIndex <= 7 ? choice->filterIndex : 1;
    const Entry& entry = kEntries[index - 1];
    const QString path = choice->path + QLatin1String(entry.extension);
    ui::saveWorkbook(book, path, entry.type);
    ui::announceFileWritten(path);
    return true;
}

}  // namespace common
