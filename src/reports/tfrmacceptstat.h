// 2040201 营业受理日报表 (Tfrmacceptstat)
//
// The business acceptance daily report: the valid orders accepted in the window at a business
// site (or by a staff member), one per row, with the installation count, the number of orders
// and the amount total in the header. A member of the workbook-report family (WorkbookReport);
// docs/reports.md tells the operator's side.
#pragma once

#include "workbookreport.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace Ui {
class TfrmacceptstatOptions;
}

class Tfrmacceptstat : public reports::WorkbookReport {
    Q_OBJECT
public:
    explicit Tfrmacceptstat(QWidget* parent = nullptr);
    ~Tfrmacceptstat() override;

    // The report's template (title, header labels, headings of row 5; data from row 6).
    static const reports::ReportTemplate& Template();
    static constexpr int kFirstDataRow = 6;
    static constexpr int kColumns = 16;

    // The select of a run (what "统计(&A)" sends), for the mode and scope on screen.
    QString buildQuery(const QString& mode) const;

protected:
    void FormShow() override;
    void runReport() override;

private:
    void BitBtnsumClick();
    int writeReport(const QString& mode);

    std::unique_ptr<Ui::TfrmacceptstatOptions> ui_;
    ui::WorkbookView* F1Book1 = nullptr;
    QStringList staffNames_;  // staff code=name of the login bureau
};
