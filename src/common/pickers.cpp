/*
 * Fills pickers from database reads and from the static parameter table, and reads their codes
 * back in two schemes. Attached-record entries keep a TCBItemData under kItemDataRole, and every
 * code or name lookup goes through ItemRecord. Padded entries keep code and name in the text
 * itself, and splitAt cuts them at five or fifty blanks, or they are cut at a single blank.
 * HidePaddedCodes gives a list, once, a delegate and a per-list proxy style that draw and size
 * only the VisiblePart of each text. The fill routines read through detail::ReadRows and return
 * its ok flag.
 */
#include "pickers.h"

#include "query_p.h"

#include "gateway/staticdata.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

namespace common {

namespace {

// With 80-blank entries the cut lands at the start of the run, and trimming the right part drops
// the remaining 75 blanks.
const QString kFiveBlanks = QStringLiteral("     ");
const QString kFiftyBlanks = QString(kWidePadding, QLatin1Char(' '));

// The part of text before and after the first occurrence of separator, both trimmed; all
// before when the separator does not occur.
struct Split {
    QString left, right;
    bool found = false;
};

// Example: splitAt("Tea     01", five blanks) finds the run at 3 and gives left "Tea", right "01",
// found true; "Tea" alone gives left "Tea", right empty, found false.
Split splitAt(const QString& text, const QString& separator) {
    const qsizetype at = text.indexOf(separator);
    if (at < 0) return {text.trimmed(), {}, false};
    return {text.left(at).trimmed(), text.mid(at + separator.size()).trimmed(), true};
}

// Sets the selection for a select by code that found index (or -1).
bool applySelection(QComboBox* list, int index, NoMatch noMatch) {
    // Shared by SelectByCode and SelectByFirstBlankCode. On a miss, KeepSelection leaves
    // currentIndex untouched and ClearSelection sets it to -1.
    if (index >= 0) {
        list->setCurrentIndex(index);
        return true;
    }
    if (noMatch == NoMatch::ClearSelection) list->setCurrentIndex(-1);
    return false;
}

// Shows the visible part of an entry in the drop-down list.
class VisiblePartDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the drawn text changes; the item keeps its full padded text, so itemText() and
    // findText() still see the code.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return VisiblePart(QStyledItemDelegate::displayText(value, locale));
    }
};

// The style of pickers with padded entries: the application's style, except that the closed
// picker draws the visible part of its current text, and that the picker and its drop-down
// list are as wide as the visible parts need (Qt sizes both by the full texts).
class HiddenCodeStyle : public QProxyStyle {
public:
    explicit HiddenCodeStyle(QStyle* base) : QProxyStyle(base) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // Only the closed picker's label is rewritten, and on a copy, so the caller's option keeps
        // the full current text; every other element is drawn unchanged.
        if (element == CE_ComboBoxLabel) {
            if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
                QStyleOptionComboBox visible(*combo);
                visible.currentText = VisiblePart(combo->currentText);
                QProxyStyle::drawControl(element, &visible, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize contents = size;
        // Example: if the full texts ask for 400 pixels and the widest visible part needs 20 (plus
        // the icon width and 4 when there is an icon), the width passed on is 20.
        if (const auto* list = qobject_cast<const QComboBox*>(widget); type == CT_ComboBox && list) {
            const QFontMetrics metrics = list->fontMetrics();
            int needed = 0;
            for (int i = 0; i < list->count(); ++i) {
                int width = metrics.horizontalAdvance(VisiblePart(list->itemText(i)));
                if (!list->itemIcon(i).isNull()) width += list->iconSize().width() + 4;
                needed = qMax(needed, width);
            }
            if (list->minimumContentsLength() > 0)
                needed = qMax(needed, list->minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')));
            // Only ever narrower: a width that came from the full texts shrinks to the
            // visible parts; any other width the picker asked for stays.
            contents.setWidth(qMin(size.width(), needed));
        }
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    }
};

// The style of one picker, owned by the picker: it goes with the picker's screen, so nothing of
// this library's code stays behind in the application when a host unloads the library.
QStyle* hiddenCodeStyle(QComboBox* list) {
    // A style of the application's kind of its own: the proxy owns its base.
    QStyle* style = new HiddenCodeStyle(QStyleFactory::create(QApplication::style()->name()));
    // Parenting to the list makes the style die with the picker; setStyle itself does not take
    // ownership.
    style->setParent(list);
    return style;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Attached records

bool FillCodeCombo(QComboBox* list, const QString& codeColumn, const QString& nameColumn, bool showCode,
                   const QString& condition, const QString& table) {
    // Cleared first, so a failed read leaves the list empty; a short row gives an empty code or
    // name through value().
    list->clear();
    const detail::Rows result =
        detail::ReadRows(QStringLiteral(" SELECT ") + codeColumn + QLatin1Char(',') + nameColumn +
                         QStringLiteral(" FROM ") + table + QLatin1Char(' ') + condition + QStringLiteral(" ORDER BY ") +
                         codeColumn);
    for (const QStringList& row : result.rows) AddCodeItem(list, row.value(0), row.value(1), showCode);
    return result.ok;
}

void AddCodeItem(QComboBox* list, const QString& code, const QString& name, bool showCode) {
    // The stored code is trimmed, so IndexOfCode only matches a trimmed code.
    const TCBItemData record{code.trimmed(), name.trimmed()};
    const QString text = showCode ? record.code + QStringLiteral("--") + record.name : record.name;
    list->addItem(text, QVariant::fromValue(record));
}

std::optional<TCBItemData> ItemRecord(const QComboBox* list, int index) {
    // The type check makes entries without a record, such as padded ones or ones FreeComboItemData
    // emptied, read as having none rather than a default record.
    if (index < 0 || index >= list->count()) return std::nullopt;
    const QVariant data = list->itemData(index, kItemDataRole);
    if (data.metaType() != QMetaType::fromType<TCBItemData>()) return std::nullopt;
    return data.value<TCBItemData>();
}

int IndexOfCode(const QString& code, const QComboBox* list) {
    for (int i = 0; i < list->count(); ++i) {
        const auto record = ItemRecord(list, i);
        if (record && record->code == code) return i;
    }
    return -1;
}

bool SelectedCode(const QComboBox* list, QString& code) {
    const auto record = ItemRecord(list, list->currentIndex());
    if (!record) return false;
    code = record->code;
    return true;
}

bool SelectedName(const QComboBox* list, QString& name) {
    const auto record = ItemRecord(list, list->currentIndex());
    if (!record) return false;
    name = record->name;
    return true;
}

void FreeComboItemData(QComboBox* list) {
    // After this, ItemRecord reports nothing for these entries, so SelectedCode and IndexOfCode no
    // longer find them.
    for (int i = 0; i < list->count(); ++i) list->setItemData(i, QVariant(), kItemDataRole);
}

bool FillNameValueList(QStringList& list, const QString& keyColumn, const QString& valueColumn,
                       const QString& condition, const QString& table) {
    list.clear();
    const detail::Rows result = detail::ReadRows(QStringLiteral("SELECT ") + keyColumn + QLatin1Char(',') +
                                                 valueColumn + QStringLiteral(" FROM ") + table + QLatin1Char(' ') +
                                                 condition);
    // Example: key 01 and value Cash give the line "01=Cash", which NameValue(list, "01") answers
    // with "Cash".
    for (const QStringList& row : result.rows) list << row.value(0) + QLatin1Char('=') + row.value(1);
    return result.ok;
}

QString NameValue(const QStringList& list, const QString& key) {
    for (const QString& line : list) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at >= 0 && QStringView(line).left(at).compare(key, Qt::CaseInsensitive) == 0) return line.mid(at + 1);
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// Padded texts

void FillParamCombo(const QString& paraId, QComboBox* list, const QString& side) {
    // Cleared before HidePaddedCodes, which only sets the list up on its first call.
    list->clear();
    HidePaddedCodes(list);
    // Only the exact lower-case "r" puts the code on the right; "R" or any other text puts the
    // code first.
    const bool codeRight = side == QLatin1String("r");
    for (const TGloble::ParamRow& row : TGloble::StaticData::rows(paraId.trimmed())) {
        list->addItem(codeRight ? PaddedItem(row.name, row.code, kParamPadding)
                                : PaddedItem(row.code, row.name, kParamPadding));
    }
}

QString PaddedPart(const QString& text, QChar side) {
    if (text.trimmed().isEmpty()) return {};
    const Split parts = splitAt(text, kFiveBlanks);
    if (side == QLatin1Char('l')) return parts.left;
    if (side == QLatin1Char('r')) return parts.right;
    return {};
}

bool SelectByCode(const QString& code, QComboBox* list, NoMatch noMatch) {
    const QString wanted = code.trimmed();
    int found = -1;
    // An empty code skips the scan, so it always counts as a miss and follows noMatch.
    for (int i = 0; !wanted.isEmpty() && found < 0 && i < list->count(); ++i)
        if (PaddedPart(list->itemText(i), QLatin1Char('r')) == wanted) found = i;
    return applySelection(list, found, noMatch);
}

bool FillPaddedCombo(const QString& sql, QComboBox* list, int index) {
    HidePaddedCodes(list);
    const detail::Rows result = detail::ReadRows(sql);
    for (const QStringList& row : result.rows)
        list->addItem(PaddedItem(row.value(0), row.value(1), kWidePadding));
    // The index counts entries already in the list, since this fill does not clear it; for
    // example, with 3 entries, index 3 or -5 selects nothing.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    return result.ok;
}

bool SelectPadded(QComboBox* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        const QString item = list->itemText(i);
        const Split parts = splitAt(item, kFiftyBlanks);
        // Example: for "Tea" + 50 blanks + "01", the texts "Tea", "01" and the whole padded text
        // all match; a run of only 49 blanks never splits, so then only the whole text matches.
        if (item == text || (parts.found && (parts.left == text || parts.right == text))) {
            list->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QString AfterBlanks(const QString& text) { return splitAt(text, kFiftyBlanks).right; }

// ---------------------------------------------------------------------------------------
// "name + blanks + code" entries

QString PaddedItem(const QString& left, const QString& right, int blanks) {
    return left + QString(qMax(blanks, 0), QLatin1Char(' ')) + right;
}

void AddPaddedItem(QComboBox* list, const QString& text) {
    HidePaddedCodes(list);
    list->addItem(text);
}

bool FillNameCodeCombo(QComboBox* list, const QString& sql, int blanks, bool emptyFirst) {
    list->clear();
    HidePaddedCodes(list);
    // The empty entry is added before the read, so it stays even when the read fails.
    if (emptyFirst) list->addItem(QString());
    const detail::Rows result = detail::ReadRows(sql);
    // Column 1, the name, goes left and column 0, the code, right: the reverse of FillPaddedCombo.
    for (const QStringList& row : result.rows) list->addItem(PaddedItem(row.value(1), row.value(0), blanks));
    return result.ok;
}

QString FirstBlankName(const QString& text) {
    // Example: "Tea   01" gives the name "Tea" and the code "01"; "Green tea     02" gives "Green"
    // and "tea     02".
    const qsizetype at = text.indexOf(QLatin1Char(' '));
    return at < 0 ? text : text.left(at);
}

QString FirstBlankCode(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char(' '));
    return at < 0 ? QString() : text.mid(at + 1).trimmed();
}

int IndexOfFirstBlankCode(const QString& code, const QComboBox* list) {
    const QString wanted = code.trimmed();
    // An empty code returns -1 at once, so the empty first entry is never matched.
    if (wanted.isEmpty()) return -1;
    for (int i = 0; i < list->count(); ++i)
        if (FirstBlankCode(list->itemText(i)) == wanted) return i;
    return -1;
}

bool SelectByFirstBlankCode(const QString& code, QComboBox* list, NoMatch noMatch) {
    return applySelection(list, IndexOfFirstBlankCode(code, list), noMatch);
}

QString VisiblePart(const QString& text) { return splitAt(text, kFiveBlanks).left; }

void HidePaddedCodes(QComboBox* list) {
    // The dynamic property marks a list already set up, so the repeated calls from fills and
    // AddPaddedItem do not stack delegates or styles.
    if (list->property("zorvikHidesCodes").toBool()) return;
    list->setProperty("zorvikHidesCodes", true);
    list->setItemDelegate(new VisiblePartDelegate(list));
    list->setStyle(hiddenCodeStyle(list));
}

}  // namespace common
