// The rules of committing a charge on the charging screen (20305 营业收费), apart from its
// widgets: the order's new payment status and the paid flag of each fee line, the checks that
// run before a commit (each gives its message or nothing), which orders a batch by
// application takes, the fields of the commit request and the texts of the batch summary.
#pragma once

#include "feerules.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace charging {

// "收费处理" collects the counter rows now; "保存费用" saves the charge record only.
enum class CommitMode { Collect, Save };

// The order's new payment status from the collection ways of its fee lines.
// Collect: "2" when any line is not "01", else "1".
// Save: "0" when any line is "01"; otherwise over "02", "03", "04": only "02" → "3", any "03"
// → "4", "04" with or without "02" → "5"; none of "01"–"04" (all free) → "1".
QString NewPayStatus(CommitMode mode, const QStringList& ways);

// The status the commit sends: "2" whenever a line is to be collected after installation
// ("04"), else the computed one. The order row on the screen takes the computed status.
QString SentPayStatus(const QString& computed, const QStringList& ways);

// The status other exception handling gives the order. Its counter rows ("01") are paid by it,
// so an order with counter rows is charged ("1" when every row is "01", else "2"); without
// them the status is the saving status.
QString ExceptPayStatus(const QStringList& ways);

// The paid flag of a line: "1" for every line when the status is "1"; for status "2" "1" on
// the counter lines ("01") and "0" on the others; "0" for any other status.
QString PaidFlag(const QString& newStatus, const QString& way);

// The ways of the rows, in order.
QStringList WaysOf(const QList<FeeRow>& rows);
QStringList WaysOf(const QList<DataFeeRow>& rows);

// ---------------------------------------------------------------------------------------
// Checks. Each gives the refusal's text (or message number), or nothing when the check passes.

// Staff restriction of city 05: a staff member not registered at site 05000021 may only
// collect at the counter. staffCount is the count read for the staff at that site.
bool StaffRestricted(const QString& cityId, const QString& staffCount, const QStringList& ways);

// The fixed-line prepayment (item 1165): for a new installation (action type "1") the first
// 1165 row collects at least 100 (site attribute "1") or 50; every 1165 row collects a whole
// multiple of 50.
std::optional<QString> FixedLinePrepaymentRefusal(const QList<FeeRow>& rows, const QString& actionType,
                                                  const QString& siteAttr8);

// What the prepaid PHS rules read about the order.
struct PrepaidPhsFacts {
    bool partnerNumber = false;  // a tbm_teluser_deil row: a 666 partner number
    QString initPayFlag;         // INIT_PAY_FLAG and FAVOUR_ID of the order's first discount row
    QString favourId;
};
// The rules of a new prepaid PHS (product "4", action type "1") without a handset item 1163:
// the whole yuan P collected on the prepaid calls item 1059 is at least 50, a multiple of 100
// between 100 and 600 (both excluded), at least 300 for a partner number, else at least 200
// for the 事事通 plan (flag "6", discount 47).
std::optional<QString> PrepaidPhsRefusal(const QList<FeeRow>& rows, const QString& product, const QString& actionType,
                                         const PrepaidPhsFacts& facts);
// Whether the prepaid PHS rules apply to the order at all (then the screen reads its facts).
bool PrepaidPhsRulesApply(const QList<FeeRow>& rows, const QString& product, const QString& actionType);

// The status check of a single order: the number of the charging message that refuses it, or
// 0. Status "1" → 2 / 16, "2" → 44, "3" → 3 / 17, "4" → 4 / 18, "5" → 5 / 19, "6" → 6 / 20,
// finish flag "1" → 7 / 21 (collect / save).
int StatusRefusal(CommitMode mode, const QString& payStatus, const QString& finishFlag);

// Whether a batch by application takes the order: of the login site, status none of "1" to
// "6", finish flag not "1".
bool BatchTakes(const QString& site, const QString& loginSite, const QString& payStatus, const QString& finishFlag);

// The business-partner agreement rules (action type "1" only, collect only).
struct PartnerFacts {
    QString agreementNo;       // confer_id of the order ("" without an agreement)
    QString agreementType;     // confer_type_id of the agreement
    QString chosenFavourId;    // discount id of the rule chosen in TFrmselfavour ("" when none chosen)
    bool ruleChosen = false;
    bool orderHoldsGift = false;  // the order's own discounts include 73
};
std::optional<QString> PartnerRefusal(const QString& actionType, const PartnerFacts& f);
// The three messages of the agreement rules.
QString PartnerMessage(int n);

// ---------------------------------------------------------------------------------------
// The commit request (MBM_04_0029) of one order.

struct CommitLine {
    QString code, fact, favour, due, way, paid, note;
};

struct CommitInput {
    QString order, askId, staffId, site, cityId, bureauId;
    QString toCharge, factCharge;  // the totals, whole (not cut to 8 characters)
    QString payWay;                // code of cbpaytype
    QString sentStatus;            // SentPayStatus
    QString ruleId;                // code of the selected CbFavourable entry
    bool hasRules = false;         // CbFavourable has entries
    QString initialType;           // edtinitial
    QString agreementId;           // Edtprotype
    QList<CommitLine> lines;
};

// FIELDn and its value, in the order they are added (FIELD25–FIELD31 once per line).
QList<QPair<int, QString>> CommitFields(const CommitInput& in);

// The lines of the fee rows with their paid flags for the new status.
QList<CommitLine> CommitLines(const QList<FeeRow>& rows, const QString& newStatus);
QList<CommitLine> CommitLines(const QList<DataFeeRow>& rows, const QString& newStatus);

// The rows after a successful commit: the lines paid now become "1" / "已缴" and 本次处理的 "1".
void MarkPaid(QList<FeeRow>& rows, const QString& newStatus);
void MarkPaid(QList<DataFeeRow>& rows, const QString& newStatus);

// The text of the batch summary: message 9 (collect) or 22 (save), a blank line, message 34
// with the application and "中", message 35, the order numbers one a line, message 36.
QString BatchSummary(CommitMode mode, const QString& askId, const QStringList& orders);
// The question of the batch's print choice: messages 37 to 40, one a line.
QString BatchPrintQuestion();

// Other exception handling (MBM_04_0033): FIELD1 order, FIELD2 status, FIELD10–12 totals, and
// per row FIELD3–FIELD9.
QList<QPair<int, QString>> ExceptFields(const QString& order, const QString& status, const QString& toCharge,
                                        const QString& factCharge, const QList<FeeRow>& rows);

}  // namespace charging
