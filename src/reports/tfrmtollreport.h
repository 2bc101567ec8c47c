// 2040202 费用报表 (TFrmTollReport)
//
// The fee report of a site (a row per staff member who collected there, then the total) or of
// one staff member: the fees of the window per category and per payment way, computed by the
// service MPM_08_0025. A member of the workbook-report family; docs/reports.md tells the
// operator's side.
#pragma once

#include "workbookreport.h"

class TFrmTollReport : public reports::WorkbookReport {
    Q_OBJECT
public:
    explicit TFrmTollReport(QWidget* parent = nullptr);
    ~TFrmTollReport() override;

    static const reports::ReportTemplate& Template();
    static constexpr int kFirstDataRow = 7;
    static constexpr int kColumns = 15;

protected:
    void runReport() override;
    QString bureauSql() const override;
    QString siteSql(const QString& bureau) const override;

private:
    void BitBtnsumClick();

    ui::WorkbookView* F1BookVItoll = nullptr;
};
