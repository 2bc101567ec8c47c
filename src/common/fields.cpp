#include "fields.h"

#include "query_p.h"
#include "sqlquote.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>

namespace common {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The server clock read the way the module reads it everywhere.
const QString kServerTimeSql =
    QStringLiteral("SELECT TO_CHAR(SYSDATE,'YYYY-MM-DD HH24:MI:SS') NowSysdate  FROM DUAL");

void setRecord(QTreeWidgetItem* node, const TItemData& record) {
    node->setData(0, kTreeItemDataRole, QVariant::fromValue(record));
    node->setData(0, kSelectedImageRole, 1);
}

// The text field inside a date/time picker.
QLineEdit* pickerEdit(QDateTimeEdit* picker) {
    return picker->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

void emptyEdit(QLineEdit* edit) {
    if (!edit || edit->text().isEmpty()) return;
    const QSignalBlocker quiet(edit);  // the picker must not take the empty text for a date it should read
    edit->setText(QString());
}

// A date/time picker that shows nothing while it keeps its date. The blank lasts until a date
// is set (which shows it, even the same date) or the operator reaches for the picker (tabs or
// clicks into it, a key, the wheel: the date shows first, so that what they edit is the kept
// date). Showing
// the picker, which draws its date afresh, keeps it blank. The guard lives as the picker's
// child while the blank lasts.
class BlankDate : public QObject {
public:
    static void apply(QDateTimeEdit* picker) {
        QLineEdit* edit = pickerEdit(picker);
        if (!edit) return;
        if (!picker->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
            new BlankDate(picker, edit);
        emptyEdit(edit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool reach = type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
                           type == QEvent::MouseButtonDblClick || type == QEvent::Wheel ||
                           (type == QEvent::FocusIn && operatorFocus(static_cast<QFocusEvent*>(event)->reason()));
        // Showing the picker and the focus coming or going (its window activated, say) make it
        // write its date into the field afresh.
        const bool redraw = watched == picker_ && !reach &&
                            (type == QEvent::Show || type == QEvent::FocusIn || type == QEvent::FocusOut);
        if (!reach && !redraw) return false;
        if (!edit_ || !edit_->text().isEmpty()) {  // a date was set since: it shows
            end();
            return false;
        }
        if (reach) {
            end();
            picker_->setDateTime(picker_->dateTime());  // draws the kept date
            return false;
        }
        // Let the picker handle the event, then blank the field again.
        static_cast<QObject*>(picker_)->event(event);
        emptyEdit(edit_);
        return true;
    }

private:
    static constexpr const char* kName = "zorvik_blank_date";
    // The operator moved into the picker (rather than its window becoming active or the
    // program giving it the focus).
    static bool operatorFocus(Qt::FocusReason reason) {
        return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
               reason == Qt::ShortcutFocusReason;
    }
    BlankDate(QDateTimeEdit* picker, QLineEdit* edit) : QObject(picker), picker_(picker), edit_(edit) {
        setObjectName(QLatin1String(kName));
        picker->installEventFilter(this);
        edit->installEventFilter(this);
    }
    void end() {
        picker_->removeEventFilter(this);
        if (edit_) edit_->removeEventFilter(this);
        setObjectName(QString());
        deleteLater();
    }
    QDateTimeEdit* picker_;  // the guard's parent: outlives it
    QPointer<QLineEdit> edit_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Numbers

bool IsNumber(const QString& text) {
    const QString number = text.trimmed();
    bool point = false, digit = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (isDigit(c))
            digit = true;
        else if (c == QLatin1Char('-') && i == 0)
            continue;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

void NumericEditFilter(QLineEdit* edit, bool allowDecimal, bool allowMinus) {
    const QString text = edit->text();
    int caret = edit->cursorPosition();
    const int typedAt = caret;

    QString kept;
    kept.reserve(text.size() + 1);
    bool pointSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        bool keep = false;
        if (c == QLatin1Char('-')) {
            keep = allowMinus && i == 0;
        } else if (c == QLatin1Char('.')) {
            keep = allowDecimal && !pointSeen;
            pointSeen = true;
            if (keep && i == 0) {  // ".5" means 0.5
                kept += QLatin1Char('0');
                if (i < typedAt) ++caret;
            }
        } else {
            keep = isDigit(c);
        }
        if (keep)
            kept += c;
        else if (i < typedAt)
            --caret;
    }

    // Nothing but a sign or a point left: make it a number, or nothing.
    int zeroAt = -1;
    if (!std::any_of(kept.cbegin(), kept.cend(), isDigit) && !kept.isEmpty()) {
        zeroAt = kept.startsWith(QLatin1Char('-')) ? 1 : 0;
        kept.insert(zeroAt, QLatin1Char('0'));
        if (zeroAt < caret) ++caret;
    }

    if (kept == text) return;
    edit->setText(kept);
    caret = qBound(0, caret, int(kept.size()));
    if (zeroAt >= caret) {
        // The filler 0 right at the caret: selected, so that the next digit replaces it.
        edit->setCursorPosition(zeroAt + 1);
        edit->cursorBackward(true, 1);
    } else {
        edit->setCursorPosition(caret);
    }
}

void AttachNumericFilter(QLineEdit* edit, bool allowDecimal, bool allowMinus) {
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit, allowDecimal, allowMinus] { NumericEditFilter(edit, allowDecimal, allowMinus); });
}

// ---------------------------------------------------------------------------------------
// Texts

QString NthField(const QString& text, const QString& separator, int n) {
    static const QString kNone = QStringLiteral("####");
    if (text.trimmed().isEmpty() || separator.isEmpty() || n < 1) return kNone;
    const QStringList pieces = text.split(separator, Qt::KeepEmptyParts);
    return n <= pieces.size() ? pieces.at(n - 1) : kNone;
}

QString CodeBeforeDash(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('-'));
    return at > 0 ? text.left(at).trimmed() : QString();
}

// ---------------------------------------------------------------------------------------
// One-value queries

QString QueryJoined(const QString& sql, int lastColumn) {
    const detail::Rows result = detail::ReadRows(sql, true);
    QString joined;
    for (const QStringList& row : result.rows) {
        if (lastColumn == 0) {
            joined = row.value(0);
            continue;
        }
        for (int c = 0; c <= lastColumn; ++c) joined += row.value(c) + QLatin1Char('/');
    }
    return joined;
}

QString FirstValue(const QString& sql) {
    const detail::Rows result = detail::ReadRows(sql);
    return result.rows.isEmpty() ? QString() : result.rows.first().value(0);
}

QString CustomerNameOfOrder(const QString& order) {
    const detail::Rows result = detail::ReadRows(
        QStringLiteral("select a.cust_name from tcm_cust a, tcm_user b where a.cust_id=b.cust_id and "
                       "a.state='1' and b.state > '0' and b.ework_id=") +
        SqlText(order));
    return result.rows.isEmpty() ? QString() : result.rows.first().value(0).trimmed();
}

// ---------------------------------------------------------------------------------------
// Panels and forms

void ClearInputs(QWidget* container) {
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* line = qobject_cast<QLineEdit*>(child)) {
            line->clear();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(child)) {
            plain->clear();
        } else if (auto* rich = qobject_cast<QTextEdit*>(child)) {
            rich->clear();
        } else if (auto* list = qobject_cast<QComboBox*>(child)) {
            list->setCurrentIndex(-1);
        } else if (auto* picker = qobject_cast<QDateTimeEdit*>(child)) {
            BlankDate::apply(picker);
        } else if (auto* box = qobject_cast<QCheckBox*>(child)) {
            box->setChecked(false);
        }
    }
}

bool SetDatePickersToServerTime(QWidget* form) {
    const detail::Rows result = detail::ReadRows(kServerTimeSql, true);
    if (result.rows.isEmpty()) return false;
    const QDateTime now = QDateTime::fromString(result.rows.first().value(0), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!now.isValid()) return false;
    for (QDateTimeEdit* picker : form->findChildren<QDateTimeEdit*>()) picker->setDateTime(now);
    return true;
}

// ---------------------------------------------------------------------------------------
// Business-operation tree

std::optional<TItemData> TreeItemData(const QTreeWidgetItem* node) {
    if (!node) return std::nullopt;
    const QVariant data = node->data(0, kTreeItemDataRole);
    if (data.metaType() != QMetaType::fromType<TItemData>()) return std::nullopt;
    return data.value<TItemData>();
}

bool FillOperationTree(QTreeWidget* tree, QTreeWidgetItem* typeNode) {
    if (!typeNode) {
        tree->clear();
        const detail::Rows types = detail::ReadRows(
            QStringLiteral("SELECT oper_type_id,oper_type_name FROM tpm_oper_type ORDER BY oper_type_id ASC"));
        for (const QStringList& row : types.rows) {
            auto* node = new QTreeWidgetItem(tree, QStringList{row.value(1)});
            setRecord(node, TItemData{row.value(0), row.value(1), {}, false, false});
        }
        return types.ok;
    }

    TItemData type = TreeItemData(typeNode).value_or(TItemData{});
    const detail::Rows operations = detail::ReadRows(
        QStringLiteral("SELECT oper_id,oper_name,action_type_id FROM tpm_oper WHERE oper_type_id=") + SqlText(type.id) +
        QStringLiteral(" ORDER BY oper_id"));
    if (!operations.ok) return false;
    qDeleteAll(typeNode->takeChildren());
    for (const QStringList& row : operations.rows) {
        auto* node = new QTreeWidgetItem(typeNode, QStringList{row.value(1)});
        setRecord(node, TItemData{row.value(0), row.value(1), row.value(2), true, true});
        type.loaded = true;
    }
    setRecord(typeNode, type);
    typeNode->setExpanded(true);
    return true;
}

}  // namespace common
