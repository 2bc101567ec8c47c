// The file dialogs on QFileDialog.
#pragma once

#include "filedialogs.h"

namespace ui {

class QtFileDialogs : public FileDialogs {
public:
    std::optional<FileChoice> saveFile(QWidget* parent, const QString& title, const QString& filter,
                                       int filterIndex = 1, const QString& fileName = {}) override;
    std::optional<FileChoice> openFile(QWidget* parent, const QString& title, const QString& filter,
                                       int filterIndex = 1, const QString& fileName = {}) override;
};

// The Qt name filters of a classic filter string, one per entry, in order: the label, with the
// entry's patterns in brackets unless the label already ends with them.
QStringList qtNameFilters(const QString& filter);

}  // namespace ui
