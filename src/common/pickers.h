// Code-table pickers: filling drop-down lists from code tables and the static parameter
// table, and reading back the code behind the chosen entry.
//
// An entry carries its code in one of two ways (docs/pickers.md tells the whole story):
//
// 1. Attached record. The entry's data (Qt::UserRole) holds a TCBItemData with code and name;
//    the text is the name, or code + "--" + name.
// 2. Padded text. The entry's text is a visible part, a long run of blanks and a hidden part,
//    for example name + 80 blanks + code. The text stays exactly that (itemText(),
//    currentText() and findText() see the padded form, and the routines here read it); a
//    picker that holds such entries is set up with HidePaddedCodes, so that the operator only
//    sees the visible part, in the closed picker and in its drop-down list alike.
//
// Two ways of cutting a padded text are in use:
//   - at the first run of five blanks (PaddedPart, SelectByCode, the parameter pickers);
//   - at the first single blank (FirstBlankName / FirstBlankCode, SelectByFirstBlankCode), the
//     screens' own split of their "name + blanks + code" pickers.
// They agree as long as the visible name holds no blank.
//
// Database reads go through the gateway at PUBAddr. A read that fails leaves the picker empty.
#pragma once

#include <QChar>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;

namespace common {

// ---------------------------------------------------------------------------------------
// Attached records

// The record attached to an entry of an attached-record picker.
struct TCBItemData {
    QString code;
    QString name;
    bool operator==(const TCBItemData&) const = default;
};

// The role of an entry's data that holds its TCBItemData.
constexpr int kItemDataRole = Qt::UserRole;

// Empties the list and runs
//     " SELECT " + codeColumn + "," + nameColumn + " FROM " + table + " " + condition +
//     " ORDER BY " + codeColumn
// adding one entry per row with a record of the trimmed code and name; the entry's text is
// code + "--" + name when showCode is set, else the name. condition is a complete where
// clause or empty; values inside it are quoted with SqlText. False when the read failed
// (the list is then empty).
bool FillCodeCombo(QComboBox* list, const QString& codeColumn, const QString& nameColumn, bool showCode,
                   const QString& condition, const QString& table);

// Adds one attached-record entry, as FillCodeCombo does for each row.
void AddCodeItem(QComboBox* list, const QString& code, const QString& name, bool showCode);

// The record of entry index; nothing for an entry without one or an index out of range.
std::optional<TCBItemData> ItemRecord(const QComboBox* list, int index);

// The index of the first entry whose record's code equals code exactly; -1 when none.
int IndexOfCode(const QString& code, const QComboBox* list);

// The code (or name) of the selected entry's record. When nothing is selected or the entry
// carries no record, the output is left as it was and the result is false.
bool SelectedCode(const QComboBox* list, QString& code);
bool SelectedName(const QComboBox* list, QString& name);

// Drops every entry's record (a screen does it when it closes); the entries stay.
void FreeComboItemData(QComboBox* list);

// Empties the list and adds key + "=" + value for each row of
//     "SELECT " + keyColumn + "," + valueColumn + " FROM " + table + " " + condition
// in the order they come (no ordering). False when the read failed.
bool FillNameValueList(QStringList& list, const QString& keyColumn, const QString& valueColumn,
                       const QString& condition, const QString& table);

// The value of the first "key=value" line of such a list whose key equals key (ignoring
// letter case); empty when there is none.
QString NameValue(const QStringList& list, const QString& key);

// ---------------------------------------------------------------------------------------
// Padded texts

// Blanks between the two parts of an entry filled from the static parameter table.
constexpr int kParamPadding = 80;
// Blanks of the 50-blank form (FillPaddedCombo, SelectPadded, AfterBlanks).
constexpr int kWidePadding = 50;

// Empties the list and fills it with the rows of the static parameter table whose parameter
// identifier is the trimmed paraId, in the table's order: with side "r" each entry is
// name + 80 blanks + code (the code is the right part), with any other side
// code + 80 blanks + name. Sets the list up with HidePaddedCodes.
void FillParamCombo(const QString& paraId, QComboBox* list, const QString& side);

// A part of a padded text cut at its first run of five blanks, trimmed: side 'l' the part
// before the run, side 'r' the part after it. An empty or blank text, or another side, gives
// an empty text. A text without such a run is all left part (its right part is empty).
QString PaddedPart(const QString& text, QChar side);

// What a select by code does when no entry has the code, or the code is empty.
enum class NoMatch {
    KeepSelection,   // the selection stays as it was
    ClearSelection,  // nothing is selected afterwards
};

// Selects the first entry whose right part (PaddedPart 'r') equals the code (trimmed). True
// when one was found.
bool SelectByCode(const QString& code, QComboBox* list, NoMatch noMatch = NoMatch::KeepSelection);

// Adds column 0 + 50 blanks + column 1 for every row of sql (without emptying the list
// first), then selects entry index (-1 or an index past the end selects nothing). Sets the
// list up with HidePaddedCodes. False when the read failed.
bool FillPaddedCombo(const QString& sql, QComboBox* list, int index);

// Selects the first entry that equals text, or whose part before the 50 blanks, or after
// them, equals it (parts trimmed). True when one was found; otherwise the selection stays.
bool SelectPadded(QComboBox* list, const QString& text);

// The trimmed part of a text after its first run of 50 blanks; empty when it has none.
QString AfterBlanks(const QString& text);

// ---------------------------------------------------------------------------------------
// "name + blanks + code" entries, as the screens build them

// name + blanks spaces + code.
QString PaddedItem(const QString& left, const QString& right, int blanks);

// Adds an entry with the padded text as it stands (the visible part shows) and sets the list
// up with HidePaddedCodes. The empty first entry of many pickers is AddPaddedItem(list, {}).
void AddPaddedItem(QComboBox* list, const QString& text);

// Empties the list and adds name + blanks + code for every row of sql, whose column 0 is the
// code and column 1 the name (as in "select to_char(product_id) no, product_name from
// tpm_product order by product_id"); with emptyFirst an empty entry comes first. Sets the
// list up with HidePaddedCodes. False when the read failed (the list then holds the empty
// entry only, or nothing).
bool FillNameCodeCombo(QComboBox* list, const QString& sql, int blanks, bool emptyFirst);

// The screens' own split of such an entry, at its first single blank: the name is the text
// before the first blank; the code the text after it, trimmed. A text without a blank is all
// name, with an empty code.
QString FirstBlankName(const QString& text);
QString FirstBlankCode(const QString& text);

// The index of the first entry whose FirstBlankCode equals the code (trimmed); -1 when
// none or when the code is empty.
int IndexOfFirstBlankCode(const QString& code, const QComboBox* list);

// Selects the first entry whose FirstBlankCode equals the code (trimmed). True when one was
// found.
bool SelectByFirstBlankCode(const QString& code, QComboBox* list, NoMatch noMatch = NoMatch::KeepSelection);

// The part of a padded text the operator sees: everything before its first run of five
// blanks, trimmed (the whole text, trimmed, when it has no such run).
QString VisiblePart(const QString& text);

// Makes the list show only the VisiblePart of its entries (in the closed picker and in the
// drop-down list) and size itself by those parts. The entries' texts stay as they are. The
// fill routines above call it; a screen that adds padded entries with addItem calls it once.
// Calling it again does nothing more.
void HidePaddedCodes(QComboBox* list);

}  // namespace common

Q_DECLARE_METATYPE(common::TCBItemData)
