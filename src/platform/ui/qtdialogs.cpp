/*
 * Implements the Dialogs interface with Qt message boxes and text input dialogs. Each message call
 * converts the program's icon and button sets to Qt's, shows a modal box and maps the pressed
 * button back to the program's Button values. Input returns the entered text or nothing if the
 * operator cancelled.
 */
#include "qtdialogs.h"

#include <QInputDialog>
#include <QMessageBox>

namespace ui {

namespace {

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(Buttons b) {
    switch (b) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
    // Both yes/no variants show the same buttons; the difference is applied only through the
    // default button chosen in qtDefault.
    case Buttons::YesNoDefaultNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

Button fromQt(int b) {
    switch (b) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Cancel: return Button::Cancel;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    case QMessageBox::Abort: return Button::Abort;
    case QMessageBox::Retry: return Button::Retry;
    case QMessageBox::Ignore: return Button::Ignore;
    // Any unlisted result counts as Cancel, so a dismissed box reads as a refusal.
    default: return Button::Cancel;  // closed with Escape or the window's close button
    }
}

QMessageBox::StandardButton qtDefault(Buttons b) {
    // Whatever defaultButton yields for the set is mapped to a Qt button; every result other than
    // Yes, No, Retry and Abort makes Ok the default.
    switch (defaultButton(b)) {
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Abort: return QMessageBox::Abort;
    default: return QMessageBox::Ok;
    }
}

}  // namespace

Button QtDialogs::message(QWidget* parent, const QString& title, const QString& text, Icon icon, Buttons buttons) {
    // Texts use "\r" or "\r\n" as line ends.
    QString shown = text;
    // "\r\n" is replaced first; replacing lone "\r" first would turn each "\r\n" into two line
    // breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(qtIcon(icon), title, shown, qtButtons(buttons), parent);
    box.setDefaultButton(qtDefault(buttons));
    return fromQt(box.exec());
}

std::optional<QString> QtDialogs::input(QWidget* parent, const QString& caption, const QString& prompt,
                                        const QString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    // An accepted dialog with an empty field returns an empty string, distinct from the nullopt of
    // a cancelled one.
    if (!ok) return std::nullopt;
    return text;
}

}  // namespace ui
