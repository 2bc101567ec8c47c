// Message boxes, questions and input boxes, as a service the module calls. The real one
// shows Qt dialogs; the scripted one (tests, --replay) records what was shown and answers
// from a queue.
#pragma once

#include <QString>

#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace ui {

enum class Icon { None, Information, Warning, Error, Question };
// Values as the classic message-box results (IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7, ...).
enum class Button { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
// YesNoDefaultNo: Yes and No with No as the default button (a question whose careless Enter
// must not do the thing asked).
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore, YesNoDefaultNo };

QString iconName(Icon icon);      // "information", "warning", ...
QString buttonName(Button b);     // "OK", "Cancel", "Yes", ...
std::optional<Button> buttonFromName(const QString& name);  // case-insensitive
// The button a box answers with when the operator just presses Enter.
Button defaultButton(Buttons buttons);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal message box; returns the button pressed.
    virtual Button message(QWidget* parent, const QString& title, const QString& text, Icon icon,
                           Buttons buttons = Buttons::Ok) = 0;
    // A modal input box; nullopt when cancelled.
    virtual std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                         const QString& value = {}) = 0;
};

// The process-wide service. Without one installed, a ScriptedDialogs that answers with the
// defaults is used, so nothing blocks on a machine without a screen.
Dialogs& dialogs();
// Installs d (not owned); nullptr goes back to the default.
void setDialogs(Dialogs* d);

// Records every box and answers from a queue of scripted answers.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        enum Kind { Message, Input } kind = Message;
        QString title;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString answer;        // the button name or the text entered
        bool defaulted = false;  // no scripted answer was queued
    };
    // An answer: a button name ("Yes", "OK", ...) for a message, a text for an input box
    // ("Cancel" cancels an input box).
    void queueAnswer(const QString& answer) { answers_.push_back(answer); }
    const std::vector<Shown>& shown() const { return shown_; }
    void clear() {
        shown_.clear();
        answers_.clear();
    }

    Button message(QWidget* parent, const QString& title, const QString& text, Icon icon,
                   Buttons buttons = Buttons::Ok) override;
    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& value = {}) override;

private:
    std::vector<Shown> shown_;
    std::deque<QString> answers_;
};

}  // namespace ui
