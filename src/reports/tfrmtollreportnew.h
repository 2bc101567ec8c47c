// 2040203 营业收费日报表之二 (TFrmTollReportNew)
//
// The daily fee report: by staff member (a form-like sheet with the amount in words), by site
// (a row per staff member) or per hall of a branch, the fees of the window per category and
// payment way, computed by one of the services MPM_20_0013 ... MPM_27_0013 (MPM_09_0013 in city
// 08) as the options choose. A member of the workbook-report family; docs/reports.md tells the
// operator's side.
#pragma once

#include "workbookreport.h"

#include <memory>

namespace Ui {
class TFrmTollReportNewOptions;
}

class TFrmTollReportNew : public reports::WorkbookReport {
    Q_OBJECT
public:
    explicit TFrmTollReportNew(QWidget* parent = nullptr);
    ~TFrmTollReportNew() override;

    static const reports::ReportTemplate& SiteTemplate();    // F1Bookvitoll
    static const reports::ReportTemplate& PersonTemplate();  // F1Bookviperson

    // "02" by staff, "01" by site, "03" the branch's halls, "04" its agent halls.
    QString mode() const;
    // The service the options choose.
    QString serviceName() const;
    // The values of FIELD5's occurrences after the mode: product class, user kind[, product].
    QStringList field5() const;

protected:
    void FormShow() override;
    void runReport() override;
    QString siteSql(const QString& bureau) const override;
    QString staffSql(const QString& site) const override;

private:
    void BitBtnsumClick();
    void radioClick();
    void CheckBox1Click();
    void fillSites(const QList<QStringList>& rows, const QString& mode);
    void fillPerson(const QList<QStringList>& rows);

    std::unique_ptr<Ui::TFrmTollReportNewOptions> ui_;
    ui::WorkbookView* F1Bookvitoll = nullptr;
    ui::WorkbookView* F1Bookviperson = nullptr;
    ui::WorkbookView* F1TFb = nullptr;
};
