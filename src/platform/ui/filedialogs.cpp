/*
 * Holds the process-wide file dialog service and the hook that announces written files; without an
 * installed service, fileDialogs returns a ScriptedFileDialogs with no queued answers. Also splits
 * classic "label|pattern" filter strings, and records each scripted dialog while answering it from
 * its queue.
 */
#include "filedialogs.h"

namespace ui {

namespace {
FileDialogs* g_fileDialogs = nullptr;
std::function<void(const QString&)> g_fileWritten;
}  // namespace

std::vector<FileFilterEntry> parseFileFilter(const QString& filter) {
    // Example: "A|*.a|B|*.b|" gives two entries once the trailing empty part is dropped; "A|*.a|B"
    // gives B the pattern "*"; an empty filter gives no entries.
    QStringList parts = filter.split(QLatin1Char('|'));
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    std::vector<FileFilterEntry> entries;
    for (int i = 0; i < parts.size(); i += 2) {
        FileFilterEntry e;
        e.label = parts.at(i);
        e.pattern = i + 1 < parts.size() ? parts.at(i + 1) : QStringLiteral("*");
        entries.push_back(e);
    }
    return entries;
}

FileDialogs& fileDialogs() {
    // The fallback is never given answers, so every dialog through it is cancelled.
    static ScriptedFileDialogs fallback;
    return g_fileDialogs ? *g_fileDialogs : fallback;
}

void setFileDialogs(FileDialogs* d) { g_fileDialogs = d; }

void setFileWrittenHook(std::function<void(const QString&)> hook) { g_fileWritten = std::move(hook); }

void announceFileWritten(const QString& path) {
    if (g_fileWritten) g_fileWritten(path);
}

// Every call is recorded; queued answers are used first in, first out, and a queued cancel is not
// marked defaulted.
std::optional<FileChoice> ScriptedFileDialogs::answer(bool save, const QString& title, const QString& filter,
                                                      int filterIndex, const QString& fileName) {
    Shown s;
    s.save = save;
    s.title = title;
    s.filter = filter;
    s.filterIndex = filterIndex;
    s.fileName = fileName;
    if (answers_.empty()) {
        s.defaulted = true;
    } else {
        s.answer = answers_.front();
        answers_.pop_front();
    }
    shown_.push_back(s);
    return s.answer;
}

std::optional<FileChoice> ScriptedFileDialogs::saveFile(QWidget*, const QString& title, const QString& filter,
                                                        int filterIndex, const QString& fileName) {
    return answer(true, title, filter, filterIndex, fileName);
}

std::optional<FileChoice> ScriptedFileDialogs::openFile(QWidget*, const QString& title, const QString& filter,
                                                        int filterIndex, const QString& fileName) {
    return answer(false, title, filter, filterIndex, fileName);
}

}  // namespace ui
