// 2040230 营收报表 (Tfrmalltolltongji)
//
// The revenue cross-table: the fees collected in the window summed per fee item (a pair of
// columns due / received per item) with one row per staff member (of a site, or one staff
// member) or per business site of a branch; or the one-off invoices of the window, one column
// per item. "转计费接口" sends the window's figures per site, item and product to the billing
// interface. A member of the workbook-report family; docs/reports.md tells the operator's side.
#pragma once

#include "workbookreport.h"

#include "common/money.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace Ui {
class TfrmalltolltongjiOptions;
}

class Tfrmalltolltongji : public reports::WorkbookReport {
    Q_OBJECT
public:
    explicit Tfrmalltolltongji(QWidget* parent = nullptr);
    ~Tfrmalltolltongji() override;

    // One row of a fee query.
    struct TfeeData {
        QString itemCode, itemName, psiteCode, psiteName, siteCode, siteName, payeeCode, payeeName;
        common::Money received, due;
        QString productCode, productName;
        int column = 0, row = 0;
    };
    const std::vector<TfeeData>& feeRecords() const { return fees_; }

    static const reports::ReportTemplate& Template();

    // The variants: "1" branches (各分公司), "2" by site, "3" by staff.
    QString variant() const;
    // The selects a run sends, for the controls on screen.
    QString feeQuery() const;
    QString onceQuery() const;
    QString billingQuery() const;

protected:
    void FormShow() override;
    void runReport() override;
    QString bureauSql() const override;
    QString siteSql(const QString& bureau) const override;
    QString staffSql(const QString& site) const override;

private:
    void BitBtnallClick();
    void BtnTranClick();
    QString commonConditions(const QString& dateColumn) const;
    // The rows of a fee select as fee records; false when the operator cancelled it.
    bool readFees(const QString& sql);
    void layoutCollected();
    void layoutOnce();

    std::unique_ptr<Ui::TfrmalltolltongjiOptions> ui_;
    ui::WorkbookView* F1TFb = nullptr;
    std::vector<TfeeData> fees_;
    QStringList rowKeys_, colKeys_;
    QStringList bureauNames_, siteNames_, staffNames_, itemNames_;
};
