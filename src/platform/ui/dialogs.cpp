/*
 * Converts icons and buttons to and from names, picks the Enter answer of each button set, and
 * implements ScriptedDialogs. Each message or input call builds a Shown record, takes the front
 * queued answer if there is one, records the result and returns it. A test can therefore queue
 * answers beforehand and inspect shown() afterwards. With an empty queue, the box's default is
 * used and the record is marked defaulted.
 */
#include "dialogs.h"

namespace ui {

namespace {
Dialogs* g_dialogs = nullptr;
}

QString iconName(Icon icon) {
    switch (icon) {
    case Icon::None: return QStringLiteral("none");
    case Icon::Information: return QStringLiteral("information");
    case Icon::Warning: return QStringLiteral("warning");
    case Icon::Error: return QStringLiteral("error");
    case Icon::Question: return QStringLiteral("question");
    }
    return {};
}

QString buttonName(Button b) {
    switch (b) {
    case Button::None: return QStringLiteral("None");
    case Button::Ok: return QStringLiteral("OK");
    case Button::Cancel: return QStringLiteral("Cancel");
    case Button::Abort: return QStringLiteral("Abort");
    case Button::Retry: return QStringLiteral("Retry");
    case Button::Ignore: return QStringLiteral("Ignore");
    case Button::Yes: return QStringLiteral("Yes");
    case Button::No: return QStringLiteral("No");
    }
    return {};
}

std::optional<Button> buttonFromName(const QString& name) {
    // Button::None is not in the list, so "None" never parses back, and an unknown name yields
    // nullopt.
    for (Button b : {Button::Ok, Button::Cancel, Button::Abort, Button::Retry, Button::Ignore, Button::Yes, Button::No})
        if (buttonName(b).compare(name.trimmed(), Qt::CaseInsensitive) == 0) return b;
    return std::nullopt;
}

Button defaultButton(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Button::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Button::Yes;
    case Buttons::RetryCancel: return Button::Retry;
    case Buttons::AbortRetryIgnore: return Button::Abort;
    // YesNoDefaultNo is the only set whose Enter answer is No.
    case Buttons::YesNoDefaultNo: return Button::No;
    }
    return Button::Ok;
}

Dialogs& dialogs() {
    static ScriptedDialogs fallback;
    return g_dialogs ? *g_dialogs : fallback;
}

void setDialogs(Dialogs* d) { g_dialogs = d; }

Button ScriptedDialogs::message(QWidget*, const QString& title, const QString& text, Icon icon, Buttons buttons) {
    Shown s;
    s.kind = Shown::Message;
    s.title = title;
    s.text = text;
    s.icon = icon;
    s.buttons = buttons;
    Button answer = defaultButton(buttons);
    if (!answers_.empty()) {
        // An unrecognised queued name still uses up its answer, and the box then answers with its
        // default, while defaulted stays false.
        if (auto b = buttonFromName(answers_.front())) answer = *b;
        answers_.pop_front();
    } else {
        s.defaulted = true;
    }
    s.answer = buttonName(answer);
    shown_.push_back(s);
    return answer;
}

std::optional<QString> ScriptedDialogs::input(QWidget*, const QString& caption, const QString& prompt,
                                              const QString& value) {
    Shown s;
    s.kind = Shown::Input;
    s.title = caption;
    s.text = prompt;
    // The offered value is the starting result, so with no queued answer the box returns it as if
    // accepted.
    std::optional<QString> result = value;
    if (!answers_.empty()) {
        const QString a = answers_.front();
        answers_.pop_front();
        // A queued "Cancel", in any letter case, cancels the box; any other text, including an
        // empty one, becomes the entered value.
        if (a.compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0)
            result.reset();
        else
            result = a;
    } else {
        s.defaulted = true;
    }
    s.answer = result ? *result : QStringLiteral("Cancel");
    shown_.push_back(s);
    return result;
}

}  // namespace ui
