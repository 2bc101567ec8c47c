// The screen driver: works the controls of a screen by name, the way an operator would, for
// the host's --replay and for the screens' own tests. Controls are found by objectName inside
// the screen (or the dialog it shows); an action on a control that is missing, disabled or
// hidden, or that the control does not offer, raises DriverError.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <stdexcept>

namespace ui::driver {

class DriverError : public std::runtime_error {
public:
    explicit DriverError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

// A text in double quotes, with backslash, quote, newline, carriage return and tab escaped.
QString quoted(const QString& text);
// The class a screen stands for: its C++ class without namespace, or the objectName of a
// placeholder.
QString screenClassOf(const QWidget* screen);
// "SCREEN <class> "<caption>" align=<client|top> height=<Height|ClientHeight>".
QString screenLine(const QWidget* screen);
// A menu or button text without its accelerator marks ("查询(&Q)" -> "查询(Q)") and shortcut.
QString plainText(const QString& text);

class ScreenDriver {
public:
    explicit ScreenDriver(QWidget* root);
    QWidget* root() const { return root_; }

    // The control named name: root itself, or an object (widget, action, menu, button group)
    // inside it. Throws DriverError when there is none.
    QObject* find(const QString& name) const;

    // Types text into an edit (replacing its content) and leaves the field.
    void set(const QString& name, const QString& text);
    // Ticks or clears a check box (a click when the state changes).
    void check(const QString& name, bool on);
    // Picks an entry: of a picker, a list's row, one of a group's radio buttons, a tab. An
    // integer chooses by index from 0; any other text chooses the entry with that text (for a
    // picker also the visible name before its padding), a quoted text always by text. Texts of
    // tabs, radio buttons and menu entries may be given with or without their accelerator
    // ("明细(&D)", "明细(D)" or "明细").
    void choose(const QString& name, const QString& indexOrText);
    void click(const QString& name);
    // The Enter key in the control.
    void enter(const QString& name);
    // Double-clicks a list's cell (row and column from 0, the caption is column 0) or a
    // workbook's cell (row and column from 1, as R<r>C<c>).
    void dblclick(const QString& name, int row, int column);
    // Runs an entry (by objectName or text) of a popup menu.
    void menu(const QString& name, const QString& item);
    // The control's content as transcript lines (first line "DUMP <name> ...").
    QStringList dump(const QString& name) const;

private:
    QWidget* widget(const QString& name) const;
    void requireUsable(QObject* o, const QString& name) const;

    QPointer<QWidget> root_;
};

}  // namespace ui::driver
