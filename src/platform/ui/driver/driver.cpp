/*
 * Drives a Qt screen by control name for scripted runs. set, check, choose, click, enter, dblclick
 * and menu work controls found under the root widget, and dump renders a control's state as text
 * lines. Each action looks the object up by name, checks that an operator could reach it, then
 * sends the events or emits the signals that the operator's gesture would produce. Any mismatch
 * throws DriverError with a readable message. The helpers compare texts loosely (accelerator
 * marks, padded picker entries, quoted literals), and quoted() renders values for messages and
 * dump lines.
 */
#include "driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <optional>

namespace ui::driver {

namespace {

// The visible part of a padded picker entry: the text before the first run of five blanks.
QString visiblePart(const QString& text) {
    // For example, "A  B     C" gives "A  B"; a text with no run of five blanks is only trimmed.
    const qsizetype at = text.indexOf(QLatin1String("     "));
    return (at < 0 ? text : text.left(at)).trimmed();
}

// An index when the text is a plain integer; a quoted text is always a text.
std::optional<int> indexOf(const QString& what, bool quotedText) {
    if (quotedText) return std::nullopt;
    // Only plain digits count, so "-1" or " 2" is matched as a caption instead.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(what).hasMatch()) return std::nullopt;
    bool ok = false;
    // Digit strings too long for an int fail toInt, so "99999999999" is treated as a text too.
    const int i = what.toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

// choose's argument: a text in double quotes is taken literally.
QString unquote(const QString& what, bool& wasQuoted) {
    // The size test keeps a lone '"' from counting as quoted; two quotes alone unquote to an empty
    // text.
    wasQuoted = what.size() >= 2 && what.startsWith(u'"') && what.endsWith(u'"');
    return wasQuoted ? what.mid(1, what.size() - 2) : what;
}

// Whether a control's text is the one given: as it stands, without its accelerator mark
// ("查询(Q)") or without the accelerator altogether ("查询").
bool sameText(const QString& text, const QString& given) {
    // Matches one character after an ampersand in parentheses at the very end, such as "(&Q)".
    static const QRegularExpression accel(QStringLiteral("\\(&[^)]\\)$"));
    if (text == given) return true;
    const QString g = given.trimmed();
    QString t = text;
    // The text after a tab is cut off first, so the end-anchored pattern sees the end of the
    // caption and not what follows the tab.
    if (const qsizetype tab = t.indexOf(u'\t'); tab >= 0) t.truncate(tab);
    // The first comparison drops single ampersands; the second removes the whole parenthesised
    // group first. So "Query(&Q)" matches both "Query(Q)" and "Query".
    return plainText(t) == g || plainText(t.remove(accel)).trimmed() == g;
}

// By class name: a screen of the module carries the module's own copy of the class, which a
// qobject_cast in the host would not recognise.
bool isWorkbook(const QObject* o) { return o->inherits("ui::WorkbookView"); }

// This is the full class name including its namespace; it is used in error messages.
QString typeName(const QObject* o) { return QString::fromLatin1(o->metaObject()->className()); }

// The rows of an item model, depth first, each as its cells' display texts.
void modelRows(const QAbstractItemModel* m, const QModelIndex& parent, QList<QStringList>& rows) {
    const int columns = m->columnCount(parent);
    for (int r = 0; r < m->rowCount(parent); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) cells << m->index(r, c, parent).data(Qt::DisplayRole).toString();
        rows << cells;
        const QModelIndex first = m->index(r, 0, parent);
        // Children are listed right after their parent row, so a tree flattens depth first; only
        // children under column 0 are visited.
        if (m->hasChildren(first)) modelRows(m, first, rows);
    }
}

QModelIndex rowByCaption(const QAbstractItemModel* m, const QString& text) {
    // Only top-level rows in column 0 are searched, and the first exact match wins.
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex i = m->index(r, 0);
        if (i.data(Qt::DisplayRole).toString() == text) return i;
    }
    return {};
}

QAction* findAction(const QList<QAction*>& actions, const QString& item) {
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        if (a->objectName() == item || sameText(a->text(), item)) return a;
        if (QMenu* sub = a->menu()) {
            // Emitting aboutToShow lets a submenu that fills itself on showing create its actions
            // before it is searched; the first match found depth first wins.
            Q_EMIT sub->aboutToShow();
            if (QAction* found = findAction(sub->actions(), item)) return found;
        }
    }
    return nullptr;
}

// Types text key by key, so that the control's key filters see every character. (QTest's
// own typing knows ASCII only.)
void typeText(QWidget* w, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is sent as one event, so a character outside the basic plane is not
        // split in two.
        qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        i += n - 1;
        const char16_t c = ch[0].unicode();
        // Printable ASCII gets its key code, with letters upper-cased as Qt key codes are ('a'
        // becomes Qt::Key_A). Every other character travels as text with Key_unknown.
        const int key = c >= 0x20 && c < 0x7F ? int(QChar(c).toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, ch);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, ch);
        QApplication::sendEvent(w, &release);
    }
}

void sendFocus(QWidget* w, QEvent::Type type) {
    // The event is delivered directly, so focus-in and focus-out handlers run whether or not the
    // window has real focus.
    QFocusEvent e(type, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// Quote, backslash, newline, carriage return and tab are escaped C-style, so a"b becomes "a\"b";
// other characters pass through unchanged.
QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    out += u'"';
    return out;
}

QString screenClassOf(const QWidget* screen) {
    // A placeholder screen reports its object name instead of its class.
    if (screen->property("placeholder").toBool()) return screen->objectName();
    QString name = typeName(screen);
    // The namespace is stripped: "a::b::C" gives "C".
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

QString screenLine(const QWidget* screen) {
    const QString align = screen->property("Align").toString();
    const QString height = screen->property("HeightFrom").toString();
    // Empty Align and HeightFrom properties print as client and Height.
    return QStringLiteral("SCREEN %1 %2 align=%3 height=%4")
        .arg(screenClassOf(screen), quoted(screen->windowTitle()), align.isEmpty() ? QStringLiteral("client") : align,
             height.isEmpty() ? QStringLiteral("Height") : height);
}

QString plainText(const QString& text) {
    QString t = text;
    const qsizetype tab = t.indexOf(u'\t');
    if (tab >= 0) t.truncate(tab);
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A single '&' is an accelerator mark and is dropped, while "&&" stands for one literal
        // '&'. For example, "Save && &Close" gives "Save & Close".
        if (t[i] == u'&') {
            if (i + 1 < t.size() && t[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += t[i];
    }
    return out;
}

ScreenDriver::ScreenDriver(QWidget* root) : root_(root) {}

QObject* ScreenDriver::find(const QString& name) const {
    // A null root_ is reported as the screen being gone; every named action goes through this
    // lookup.
    if (!root_) throw DriverError(QStringLiteral("the screen is gone"));
    if (root_->objectName() == name) return root_.data();
    // findChild searches all descendants; when names repeat, it returns one of them.
    if (QObject* o = root_->findChild<QObject*>(name)) return o;
    throw DriverError(QStringLiteral("no control %1 on %2").arg(quoted(name), screenClassOf(root_)));
}

QWidget* ScreenDriver::widget(const QString& name) const {
    QObject* o = find(name);
    if (auto* w = qobject_cast<QWidget*>(o)) return w;
    throw DriverError(QStringLiteral("%1 is a %2, not a control").arg(quoted(name), typeName(o)));
}

// An operator can work a control only when it is enabled and not hidden (a page of a tab or
// stack that is not in front counts as reachable: choosing it brings it to the front).
void ScreenDriver::requireUsable(QObject* o, const QString& name) const {
    // Actions have no parent chain to inspect, so only their enabled state is checked.
    if (auto* a = qobject_cast<QAction*>(o)) {
        if (!a->isEnabled()) throw DriverError(QStringLiteral("%1 is disabled").arg(quoted(name)));
        return;
    }
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return;
    for (QWidget* p = w; p; p = p->parentWidget()) {
        // The walk goes from the control up to the root or its window. A hidden ancestor fails
        // unless it sits directly in a QStackedWidget (as tab pages do), where being hidden only
        // means not being in front.
        if (p->isHidden() && !qobject_cast<QStackedWidget*>(p->parentWidget()))
            throw DriverError(QStringLiteral("%1 is hidden").arg(quoted(name)));
        if (p == root_ || p->isWindow()) break;
    }
    // isEnabled already reflects any disabled ancestor.
    if (!w->isEnabled()) throw DriverError(QStringLiteral("%1 is disabled").arg(quoted(name)));
}

void ScreenDriver::set(const QString& name, const QString& text) {
    QWidget* w = widget(name);
    requireUsable(w, name);
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        if (le->isReadOnly()) throw DriverError(QStringLiteral("%1 is read-only").arg(quoted(name)));
        // The old text is selected and deleted, and the new one is typed key by key between
        // focus-in and focus-out, so validators, key filters and focus handlers react as they
        // would to an operator.
        sendFocus(le, QEvent::FocusIn);
        le->selectAll();
        le->del();
        typeText(le, text);
        sendFocus(le, QEvent::FocusOut);
        return;
    }
    if (auto* te = qobject_cast<QTextEdit*>(w)) {
        if (te->isReadOnly()) throw DriverError(QStringLiteral("%1 is read-only").arg(quoted(name)));
        // Text edits take the whole text at once, without key events.
        te->setPlainText(text);
        return;
    }
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        if (pe->isReadOnly()) throw DriverError(QStringLiteral("%1 is read-only").arg(quoted(name)));
        pe->setPlainText(text);
        return;
    }
    if (auto* dt = qobject_cast<QDateTimeEdit*>(w)) {
        if (dt->isReadOnly()) throw DriverError(QStringLiteral("%1 is read-only").arg(quoted(name)));
        // The control's own display format is tried first, then the three fixed formats in order
        // until one parses. A time alone keeps the current date, so "12:30:00" means today's date
        // in the control at 12:30.
        QDateTime v = QDateTime::fromString(text, dt->displayFormat());
        for (const char* f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd", "hh:mm:ss"}) {
            if (v.isValid()) break;
            const QString format = QString::fromLatin1(f);
            if (format == QLatin1String("hh:mm:ss")) {
                const QTime t = QTime::fromString(text, format);
                if (t.isValid()) v = QDateTime(dt->date(), t);
            } else if (format == QLatin1String("yyyy-MM-dd")) {
                const QDate d = QDate::fromString(text, format);
                if (d.isValid()) v = QDateTime(d, dt->time());
            } else {
                v = QDateTime::fromString(text, format);
            }
        }
        if (!v.isValid()) throw DriverError(QStringLiteral("%1 is not a date or time for %2").arg(quoted(text), quoted(name)));
        dt->setDateTime(v);
        // setDateTime does not emit editingFinished, so it is emitted here for listeners that act
        // on a finished edit.
        Q_EMIT dt->editingFinished();
        return;
    }
    // QDateTimeEdit is also a spin box, which is why it must be handled above; this branch covers
    // the remaining spin boxes.
    if (auto* sb = qobject_cast<QAbstractSpinBox*>(w)) {
        if (sb->isReadOnly()) throw DriverError(QStringLiteral("%1 is read-only").arg(quoted(name)));
        sb->selectAll();
        QTest::keyClick(sb, Qt::Key_Delete);
        typeText(sb, text);
        // interpretText commits the typed text to the spin box's value before editingFinished is
        // announced.
        sb->interpretText();
        Q_EMIT sb->editingFinished();
        return;
    }
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        if (!cb->isEditable()) throw DriverError(QStringLiteral("%1 is a picker: use choose").arg(quoted(name)));
        // An editable combo takes the text directly, without key events.
        cb->setEditText(text);
        return;
    }
    throw DriverError(QStringLiteral("%1 (%2) takes no text").arg(quoted(name), typeName(w)));
}

void ScreenDriver::check(const QString& name, bool on) {
    QObject* o = find(name);
    requireUsable(o, name);
    if (auto* a = qobject_cast<QAction*>(o)) {
        if (!a->isCheckable()) throw DriverError(QStringLiteral("%1 cannot be ticked").arg(quoted(name)));
        // trigger toggles the action, so it is only called when the current state differs from the
        // one asked for.
        if (a->isChecked() != on) a->trigger();
        return;
    }
    if (auto* g = qobject_cast<QGroupBox*>(o); g && g->isCheckable()) {
        g->setChecked(on);
        return;
    }
    auto* b = qobject_cast<QAbstractButton*>(o);
    if (!b || !b->isCheckable()) throw DriverError(QStringLiteral("%1 cannot be ticked").arg(quoted(name)));
    if (b->isChecked() == on) return;
    // Turning off an auto-exclusive button is refused, because clicking a checked exclusive button
    // leaves it on.
    if (!on && b->autoExclusive())
        throw DriverError(QStringLiteral("%1 cannot be turned off: choose another radio button").arg(quoted(name)));
    b->click();
}

void ScreenDriver::choose(const QString& name, const QString& indexOrText) {
    QObject* o = find(name);
    requireUsable(o, name);
    bool wasQuoted = false;
    const QString what = unquote(indexOrText, wasQuoted);
    // A quoted argument is never an index, so "\"3\"" looks for an entry whose text is 3.
    const std::optional<int> index = indexOf(what, wasQuoted);
    auto notFound = [&]() {
        return DriverError(QStringLiteral("%1 has no entry %2").arg(quoted(name), quoted(indexOrText)));
    };

    if (auto* cb = qobject_cast<QComboBox*>(o)) {
        int i = -1;
        if (index) {
            // An index past the last entry counts as not found.
            i = *index < cb->count() ? *index : -1;
        } else {
            // An exact text match comes first. Only if that fails is the visible part of each
            // padded entry compared, and the loop stops at the first hit.
            i = cb->findText(what, Qt::MatchExactly);
            for (int k = 0; i < 0 && k < cb->count(); ++k)
                if (visiblePart(cb->itemText(k)) == what.trimmed()) i = k;
        }
        if (i < 0) throw notFound();
        cb->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated or textActivated, so both are emitted to
        // reproduce an operator's pick.
        Q_EMIT cb->activated(i);
        Q_EMIT cb->textActivated(cb->itemText(i));
        return;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
        int i = index && *index < tabs->count() ? *index : -1;
        // When captions repeat, the last matching tab wins.
        for (int k = 0; !index && k < tabs->count(); ++k)
            if (sameText(tabs->tabText(k), what)) i = k;
        if (i < 0) throw notFound();
        if (!tabs->isTabEnabled(i)) throw DriverError(QStringLiteral("page %1 of %2 is disabled").arg(quoted(indexOrText), quoted(name)));
        tabs->setCurrentIndex(i);
        return;
    }
    if (auto* bar = qobject_cast<QTabBar*>(o)) {
        int i = index && *index < bar->count() ? *index : -1;
        for (int k = 0; !index && k < bar->count(); ++k)
            if (sameText(bar->tabText(k), what)) i = k;
        if (i < 0) throw notFound();
        bar->setCurrentIndex(i);
        return;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(o)) {
        QAbstractItemModel* m = view->model();
        if (!m) throw notFound();
        // An index selects a top-level row in column 0; an index out of range gives an invalid
        // QModelIndex and is reported as not found.
        const QModelIndex i = index ? m->index(*index, 0) : rowByCaption(m, what);
        if (!i.isValid()) throw notFound();
        // The signals are emitted in the order of a mouse click: pressed, then the current-row
        // change, then clicked.
        Q_EMIT view->pressed(i);
        view->setCurrentIndex(i);
        Q_EMIT view->clicked(i);
        return;
    }
    // A single radio button is simply clicked; the argument is not used.
    if (auto* radio = qobject_cast<QRadioButton*>(o)) {
        radio->click();
        return;
    }
    // A group of radio buttons: a button group, or a panel holding them.
    QList<QAbstractButton*> radios;
    if (auto* group = qobject_cast<QButtonGroup*>(o))
        radios = group->buttons();
    else if (auto* w = qobject_cast<QWidget*>(o))
        for (QRadioButton* r : w->findChildren<QRadioButton*>()) radios << r;
    if (radios.isEmpty()) throw DriverError(QStringLiteral("%1 (%2) has nothing to choose").arg(quoted(name), typeName(o)));
    QAbstractButton* chosen = nullptr;
    if (index) {
        if (*index < radios.size()) chosen = radios[*index];
    } else {
        for (QAbstractButton* r : radios)
            if (sameText(r->text(), what) || r->objectName() == what) chosen = r;
    }
    if (!chosen) throw notFound();
    // The chosen button is checked on its own, because the group or panel being usable does not
    // make every button in it usable.
    requireUsable(chosen, chosen->objectName().isEmpty() ? indexOrText : chosen->objectName());
    chosen->click();
}

void ScreenDriver::click(const QString& name) {
    QObject* o = find(name);
    requireUsable(o, name);
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->trigger();
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->click();
        return;
    }
    if (auto* w = qobject_cast<QWidget*>(o)) {
        // Any other widget gets a left click at its centre.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        return;
    }
    throw DriverError(QStringLiteral("%1 (%2) cannot be clicked").arg(quoted(name), typeName(o)));
}

void ScreenDriver::enter(const QString& name) {
    QWidget* w = widget(name);
    requireUsable(w, name);
    QTest::keyClick(w, Qt::Key_Return);
}

void ScreenDriver::dblclick(const QString& name, int row, int column) {
    QWidget* w = widget(name);
    requireUsable(w, name);
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (!view || !view->model()) throw DriverError(QStringLiteral("%1 (%2) has no cells").arg(quoted(name), typeName(w)));
    if (isWorkbook(view)) {
        // Workbook cells are numbered from 1 in scripts, so row 1, column 1 is model cell (0, 0);
        // the error message converts back to the script's numbers.
        --row;
        --column;
    }
    const QModelIndex i = view->model()->index(row, column);
    if (!i.isValid())
        throw DriverError(QStringLiteral("%1 has no cell at row %2, column %3").arg(quoted(name)).arg(isWorkbook(view) ? row + 1 : row).arg(isWorkbook(view) ? column + 1 : column));
    view->setCurrentIndex(i);
    Q_EMIT view->doubleClicked(i);
}

void ScreenDriver::menu(const QString& name, const QString& item) {
    QObject* o = find(name);
    QList<QAction*> actions;
    // A QMenu gets aboutToShow so it can fill itself. For other widgets, the widget's own actions
    // list is searched.
    if (auto* m = qobject_cast<QMenu*>(o)) {
        Q_EMIT m->aboutToShow();
        actions = m->actions();
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        requireUsable(w, name);
        actions = w->actions();
    } else {
        throw DriverError(QStringLiteral("%1 (%2) is not a menu").arg(quoted(name), typeName(o)));
    }
    QAction* a = findAction(actions, item);
    if (!a) throw DriverError(QStringLiteral("menu %1 has no entry %2").arg(quoted(name), quoted(item)));
    // The entry must be both enabled and visible, and the message names whichever condition
    // failed.
    if (!a->isEnabled() || !a->isVisible())
        throw DriverError(QStringLiteral("entry %1 of menu %2 is %3").arg(quoted(item), quoted(name), a->isEnabled() ? QStringLiteral("hidden") : QStringLiteral("disabled")));
    a->trigger();
}

QStringList ScreenDriver::dump(const QString& name) const {
    QObject* o = find(name);
    const QString head = QStringLiteral("DUMP ") + name;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) {
        if (auto* a = qobject_cast<QAction*>(o)) return {head + u' ' + quoted(a->text())};
        throw DriverError(QStringLiteral("%1 (%2) has nothing to show").arg(quoted(name), typeName(o)));
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
        const QAbstractItemModel* m = view->model();
        QStringList lines;
        // Only non-empty cells are listed, as R1C1-style lines, and the header with the cell count
        // is prepended after counting, for example "DUMP grid 2 cells".
        if (isWorkbook(view)) {
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QString t = m->index(r, c).data(Qt::DisplayRole).toString();
                    if (!t.isEmpty()) lines << QStringLiteral("R%1C%2 %3").arg(r + 1).arg(c + 1).arg(t);
                }
            lines.prepend(head + QStringLiteral(" %1 cells").arg(lines.size()));
            return lines;
        }
        QList<QStringList> rows;
        // Other views list every row depth first, with cells joined by " | ", after a header
        // giving the row count.
        modelRows(m, {}, rows);
        lines << head + QStringLiteral(" %1 rows").arg(rows.size());
        for (const QStringList& cells : rows) lines << cells.join(QLatin1String(" | "));
        return lines;
    }
    // The current index is -1 when nothing is chosen.
    if (auto* cb = qobject_cast<QComboBox*>(w)) return {head + u' ' + quoted(cb->currentText()) + u' ' + QString::number(cb->currentIndex())};
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
        return {head + u' ' + quoted(plainText(tabs->tabText(tabs->currentIndex()))) + u' ' + QString::number(tabs->currentIndex())};
    // Checkable buttons must be caught before the plain-button case below, since they are buttons
    // too and would otherwise show their caption instead of on or off.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
        return {head + (b->isChecked() ? QStringLiteral(" on") : QStringLiteral(" off"))};
    if (auto* le = qobject_cast<QLineEdit*>(w)) return {head + u' ' + quoted(le->text())};
    if (auto* te = qobject_cast<QTextEdit*>(w)) return {head + u' ' + quoted(te->toPlainText())};
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return {head + u' ' + quoted(pe->toPlainText())};
    // QDateTimeEdit is a spin box, so date edits are shown here by their displayed text.
    if (auto* sb = qobject_cast<QAbstractSpinBox*>(w)) return {head + u' ' + quoted(sb->text())};
    if (auto* label = qobject_cast<QLabel*>(w)) return {head + u' ' + quoted(label->text())};
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return {head + u' ' + quoted(b->text())};
    if (auto* g = qobject_cast<QGroupBox*>(w)) return {head + u' ' + quoted(g->title())};
    // A window or the root screen itself is shown by its title when no other kind matched.
    if (w->isWindow() || w == root_) return {head + u' ' + quoted(w->windowTitle())};
    throw DriverError(QStringLiteral("%1 (%2) has nothing to show").arg(quoted(name), typeName(w)));
}

}  // namespace ui::driver
