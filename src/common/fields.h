// Small input and text helpers the screens share: number checks and the amount-field filter,
// cutting texts, one-value queries, clearing a panel, server time into the date pickers, and
// the business-operation tree.
//
// Database reads go through the gateway at PUBAddr.
#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace common {

// ---------------------------------------------------------------------------------------
// Numbers

// True for a number as an operator types it: digits, optionally a minus sign first and one
// decimal point, with at least one digit ("12", "-3.5", ".5", "7."). False for an empty or
// blank text, a lone "-" or ".", a second point, a minus sign after the first position, and
// any other character. Blanks around the number are ignored. Digits are 0-9 only.
bool IsNumber(const QString& text);

// Cleans an amount field; run it from the field's change event (or use AttachNumericFilter).
// Every character that is not allowed is deleted: a minus sign unless allowMinus and it is the
// first character; a decimal point unless allowDecimal and no point stands before it; any
// other character that is not a digit 0-9. A point typed first becomes "0." (".5" is 0.5, not
// 5). When what is left holds no digit it is completed to a number or emptied: "-" becomes "-0"
// with the 0 selected (the next digit typed replaces it), "-." becomes "-0.", and a text with
// nothing left becomes empty. The caret stays where the operator was typing (moved back over
// the characters deleted before it). An unchanged text is not assigned again, so the change
// event settles.
void NumericEditFilter(QLineEdit* edit, bool allowDecimal, bool allowMinus);

// Runs NumericEditFilter on every change of the field's text.
void AttachNumericFilter(QLineEdit* edit, bool allowDecimal, bool allowMinus);

// ---------------------------------------------------------------------------------------
// Texts

// The n-th piece (from 1) of text cut at separator; "####" when the text is empty or blank,
// the separator is empty, n is below 1 or there are fewer than n pieces.
QString NthField(const QString& text, const QString& separator, int n);

// The trimmed part of text before its first "-" when the "-" stands after the first
// character (entries shown as code-name); otherwise empty.
QString CodeBeforeDash(const QString& text);

// ---------------------------------------------------------------------------------------
// One-value queries

// Runs sql (with the call log) and joins what comes back: with lastColumn 0 the result is
// column 0 of the last row; otherwise columns 0 to lastColumn of every row, each followed by
// "/" (a column the reply does not have counts as empty, so the pieces keep their places for
// NthField). Empty when the query fails or finds nothing.
QString QueryJoined(const QString& sql, int lastColumn);

// Column 0 of the first row sql finds (without the call log); empty when the query fails or
// finds nothing.
QString FirstValue(const QString& sql);

// The customer name (trimmed cust_name) of an order's current user, or empty:
//     "select a.cust_name from tcm_cust a, tcm_user b where a.cust_id=b.cust_id and
//      a.state='1' and b.state > '0' and b.ework_id=" + SqlText(order)
QString CustomerNameOfOrder(const QString& order);

// ---------------------------------------------------------------------------------------
// Panels and forms

// For every direct child of container: a text field (line, plain or rich text edit) is
// emptied, a drop-down list set to no selection, a date/time picker blanked, a check box
// unchecked. A blanked picker keeps its date (date() reads it as before) and shows nothing
// (also when its form is shown again) until a date is set (the same date too) or the operator
// goes into it (tabs or clicks into it, a key, the wheel), which shows the kept date first.
void ClearInputs(QWidget* container);

// Sets every date/time picker inside form to the database server's clock (read once, with
// the call log). When the clock cannot be read the pickers stay as they are and the result is
// false.
bool SetDatePickersToServerTime(QWidget* form);

// ---------------------------------------------------------------------------------------
// Business-operation tree

// The record of a node of the business-operation tree.
struct TItemData {
    QString id;          // oper_type_id of a type node, oper_id of an operation node
    QString name;        // oper_type_name or oper_name
    QString actionType;  // action_type_id of an operation
    bool isOperation = false;
    bool loaded = false;  // an operation, or a type node whose operations have been added
    bool operator==(const TItemData&) const = default;
};

// The roles of a tree node's column 0 that hold its record and its selected image index.
constexpr int kTreeItemDataRole = Qt::UserRole;
constexpr int kSelectedImageRole = Qt::UserRole + 1;

// The record of a node; nothing for a node without one (or no node).
std::optional<TItemData> TreeItemData(const QTreeWidgetItem* node);

// Without a type node: empties the tree and adds one top-level node per operation type of
//     "SELECT oper_type_id,oper_type_name FROM tpm_oper_type ORDER BY oper_type_id ASC"
// captioned oper_type_name, with a record (id, name, both flags false).
// With a type node: replaces its children by one node per operation of
//     "SELECT oper_id,oper_name,action_type_id FROM tpm_oper WHERE oper_type_id=" + SqlText(id)
// captioned oper_name, with a record (oper_id, oper_name, action_type_id, both flags true);
// marks the type node's record loaded when at least one operation was added and expands it.
// Every node gets selected image 1. False when the read failed.
bool FillOperationTree(QTreeWidget* tree, QTreeWidgetItem* typeNode = nullptr);

}  // namespace common

Q_DECLARE_METATYPE(common::TItemData)
