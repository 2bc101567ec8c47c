/*
 * Sends a save to the writer for its file type: both tab-separated variants and the native format
 * go through an atomic file write, and both Excel types go through the Excel 97 writer.
 */
#include "workbookfiles.h"

#include "xlswriter.h"

namespace ui {

void saveWorkbook(const Workbook& book, const QString& path, FileType type) {
    switch (type) {
    case FileType::TabbedText: writeFileAtomically(path, tabbedText(book, false)); return;
    case FileType::TabbedTextValuesOnly: writeFileAtomically(path, tabbedText(book, true)); return;
    case FileType::Excel5:
    case FileType::Excel97: writeExcel97(book, path); return;
    case FileType::Native: writeFileAtomically(path, nativeData(book)); return;
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to
    // FileType.
    throw WorkbookError(QStringLiteral("未知的文件类型"));
}

void openWorkbook(Workbook& book, const QString& path) { readNativeFile(book, path); }

}  // namespace ui
