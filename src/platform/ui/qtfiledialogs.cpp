/*
 * Turns classic filter strings into Qt name filters and runs QFileDialog for opening or saving.
 * qtNameFilters produces the list once per call, and run uses that same list both to preset the
 * chosen entry and to map the operator's choice back to a 1-based index. Both public methods share
 * run and differ only in the accept and file modes.
 */
#include "qtfiledialogs.h"

#include <QFileDialog>

namespace ui {

QStringList qtNameFilters(const QString& filter) {
    QStringList out;
    for (const FileFilterEntry& e : parseFileFilter(filter)) {
        QString patterns = e.pattern;
        // Brackets are stripped and semicolons become spaces, so a pattern of "*.txt;*.csv" gives
        // "*.txt *.csv", and a label "Text" becomes "Text (*.txt *.csv)"; an entry with no
        // patterns gets "*".
        patterns.remove(QLatin1Char('('));
        patterns.remove(QLatin1Char(')'));
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        if (patterns.isEmpty()) patterns = QStringLiteral("*");
        const QString label = e.label.trimmed();
        const QString bracketed = QStringLiteral("(%1)").arg(patterns);
        out << (label.endsWith(bracketed) ? label : QStringLiteral("%1 %2").arg(label, bracketed));
    }
    return out;
}

namespace {

std::optional<FileChoice> run(QWidget* parent, bool save, const QString& title, const QString& filter, int filterIndex,
                              const QString& fileName) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller adds the extension of the chosen entry, so the dialog asks nothing about the
    // name it was given.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = qtNameFilters(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex is 1-based; an out-of-range value leaves the dialog's own default selection
        // in place.
        if (filterIndex >= 1 && filterIndex <= filters.size()) dialog.selectNameFilter(filters.at(filterIndex - 1));
    }
    if (!fileName.isEmpty()) dialog.selectFile(fileName);
    // A cancelled dialog, or one accepted with no file, yields nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    FileChoice choice;
    choice.path = dialog.selectedFiles().first();
    const int index = filters.indexOf(dialog.selectedNameFilter());
    // The returned index is 1-based; if the selected filter is not in the list, for instance when
    // there were no filters, it falls back to 1.
    choice.filterIndex = index >= 0 ? index + 1 : 1;
    return choice;
}

}  // namespace

std::optional<FileChoice> QtFileDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                                                  int filterIndex, const QString& fileName) {
    return run(parent, true, title, filter, filterIndex, fileName);
}

std::optional<FileChoice> QtFileDialogs::openFile(QWidget* parent, const QString& title, const QString& filter,
                                                  int filterIndex, const QString& fileName) {
    return run(parent, false, title, filter, filterIndex, fileName);
}

}  // namespace ui
