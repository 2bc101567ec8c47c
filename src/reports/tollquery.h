// The fee detail queries (2040123 to 2040130): list queries over the paid fee rows
// (tbm_pay_info, state '1') of the city's orders (tbm_oper_his), with the same ticked
// conditions: 收费日期 (ticked at first; today 00:00:00 to 23:59:59 by the server's clock),
// 员工, 产品, 收费科目, 动作, 收退, 产品大类, 接入号, 定单号 and 营业厅 (choosing a hall
// fills the staff picker with its staff). A member supplies its select list, tables, grouping
// and how a result row goes into the cross-table.
#pragma once

#include "listquery.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

namespace reports {

class TollQuery : public ListQuery {
    Q_OBJECT
public:
    // The conditions ticked now, as the SQL text they add (values quoted), in the order of
    // the screen; nothing, after a message, when a ticked condition has no value.
    std::optional<QString> conditions();

    // The user kind of the order as text: "乙种", "甲种" (or empty).
    static QString userKindSql();

    // The product summaries (2040125 to 2040130): one row per product (with the user kind
    // "(甲种)"/"(乙种)" when userKind) and, when withAction, per action; one column per fee
    // item; with orderCount the row's last text is the number of orders it sums. The city is
    // scoped by a.city_id when byCityColumn.
    struct ProductShape {
        bool userKind = false, withAction = false, orderCount = false, byCityColumn = false;
    };
    static QString productFrom(const QString& conditions, bool byCityColumn);
    static QString productSql(const QString& conditions, const ProductShape& shape);

protected:
    TollQuery(const QString& caption, const QStringList& fixedColumns, QWidget* parent = nullptr);

    void FormShow() override;
    // The hall picker was closed up: its staff fill the staff picker.
    void CBClassCloseUp();

    // The joins of tbm_oper_his a, tbm_pay_info b, tpm_acct_item_type c, tpm_product d and
    // tsm_site_organ g, with tpm_action_type e and tsm_staff f when withNames.
    static QString joins(bool withNames);
    // The city scope: "a.site_id like '<city>%'", or "a.city_id='<city>'" when byCityColumn.
    static QString cityScope(bool byCityColumn);
    // Reads the product select into the table (and the order counts); the number of result
    // rows, -1 on failure.
    int readByProduct(const QString& sql, const QString& conditions, CrossTable& table, const ProductShape& shape);
    // A further ticked condition of a member, placed after the shared ones; its clause is
    // added when ticked.
    void addCondition(QCheckBox* check, QWidget* control, int row, int col);

    QCheckBox* chkfinishdate = nullptr;
    QDateEdit* DPTDBj = nullptr;
    QTimeEdit* DPTTBj = nullptr;
    QDateEdit* DPTDEj = nullptr;
    QTimeEdit* DPTTEj = nullptr;
    QCheckBox* Chkstaff = nullptr;
    QComboBox* CBStaff = nullptr;
    QCheckBox* chktype = nullptr;
    QComboBox* CBType = nullptr;
    QCheckBox* ChkItem = nullptr;
    QComboBox* CBacctItem = nullptr;
    QCheckBox* ChkBoxAcct = nullptr;
    QComboBox* CBAcct = nullptr;
    QCheckBox* chkFeeType = nullptr;
    QComboBox* CBFeeType = nullptr;
    QCheckBox* ChkProdType = nullptr;
    QComboBox* CBProdType = nullptr;
    QCheckBox* chkNum = nullptr;
    QLineEdit* EdtNum = nullptr;
    QCheckBox* ChkEwork = nullptr;
    QLineEdit* EdtEwork = nullptr;
    QCheckBox* chkClass = nullptr;
    QComboBox* CBClass = nullptr;

    // A member's own conditions, added after the shared ones; false after a message when one
    // is ticked without a value.
    virtual bool extraCondition(QString& sql) { (void)sql; return true; }
    // The chosen code of an attached-record picker; empty with a message naming the
    // condition when nothing is chosen.
    QString pickedCode(QComboBox* box, QCheckBox* check, bool& ok);

private:
    QWidget* pair(QWidget* a, QWidget* b);
};

}  // namespace reports
