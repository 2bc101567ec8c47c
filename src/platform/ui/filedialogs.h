// Open and save dialogs as a service. Filters are written the classic way, one string of
// "label|pattern" pairs separated by "|" ("Excel 97 (*.xls)|*.xls|Tabbed Text (*.txt)|*.txt");
// entries are counted from 1. The real service shows QFileDialog (ui/qtfiledialogs.h); the
// scripted one (tests, --replay) records each dialog and answers with a queued choice.
#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ui {

struct FileChoice {
    QString path;
    int filterIndex = 1;  // the chosen filter entry, from 1
};

struct FileFilterEntry {
    QString label;
    QString pattern;
};
// Splits "label|pattern|label|pattern..." into its entries; a trailing "|" is ignored and a
// label without a pattern gets "*".
std::vector<FileFilterEntry> parseFileFilter(const QString& filter);

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // nullopt when cancelled. filterIndex is the entry selected when the dialog opens.
    virtual std::optional<FileChoice> saveFile(QWidget* parent, const QString& title, const QString& filter,
                                               int filterIndex = 1, const QString& fileName = {}) = 0;
    virtual std::optional<FileChoice> openFile(QWidget* parent, const QString& title, const QString& filter,
                                               int filterIndex = 1, const QString& fileName = {}) = 0;
};

// The process-wide service. Without one installed, a ScriptedFileDialogs without answers is
// used: every dialog is cancelled, so nothing blocks on a machine without a screen.
FileDialogs& fileDialogs();
// Installs d (not owned); nullptr goes back to the default.
void setFileDialogs(FileDialogs* d);

// Every file the module writes for the operator (a saved workbook, a PDF print) is announced
// here, so the host's --replay can list it.
void setFileWrittenHook(std::function<void(const QString& path)> hook);
void announceFileWritten(const QString& path);

class ScriptedFileDialogs : public FileDialogs {
public:
    struct Shown {
        bool save = true;
        QString title;
        QString filter;
        int filterIndex = 1;
        QString fileName;
        std::optional<FileChoice> answer;
        bool defaulted = false;  // no answer was queued: cancelled
    };
    // The next dialog answers with this file and filter entry.
    void queueChoice(const QString& path, int filterIndex) { answers_.push_back(FileChoice{path, filterIndex}); }
    // The next dialog is cancelled.
    void queueCancel() { answers_.push_back(std::nullopt); }
    const std::vector<Shown>& shown() const { return shown_; }
    void clear() {
        shown_.clear();
        answers_.clear();
    }

    std::optional<FileChoice> saveFile(QWidget* parent, const QString& title, const QString& filter,
                                       int filterIndex = 1, const QString& fileName = {}) override;
    std::optional<FileChoice> openFile(QWidget* parent, const QString& title, const QString& filter,
                                       int filterIndex = 1, const QString& fileName = {}) override;

private:
    std::optional<FileChoice> answer(bool save, const QString& title, const QString& filter, int filterIndex,
                                     const QString& fileName);
    std::vector<Shown> shown_;
    std::deque<std::optional<FileChoice>> answers_;
};

}  // namespace ui
