// The rules of the one-off invoice and deposit refund screen 20315/20308 (TfrmprintOncebill),
// without widgets: the fee items offered, the checks before printing, the invoice-type code and
// the layout of the free-standing invoice on pre-printed paper.
#pragma once

#include "common/money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace ui {
class Printing;
}

namespace refunds {

// The select of the fee items a one-off invoice may carry in the city, highest id first.
QString OnceBillItemSql(const QString& city);

// What the print button checks, in this order.
struct OnceBillCheck {
    QString billNumber;   // trimmed invoice number
    int timesUsed = 0;    // rows of tbm_oncebill_print with that number
    QString userName;     // trimmed
    bool typeChosen = true;
    QString city;
    int lines = 0;
};
// The refusal, or empty when the invoice may be recorded and printed.
QString OnceBillRefusal(const OnceBillCheck& c);

// "1" normal, "2" exchange, "3" reprint, "4" deposit for the CBType entry index (0-based);
// "1" for no choice.
QString InvoiceTypeCode(int index);

struct OnceBillLine {
    QString name;
    common::Money amount;
};

struct OnceBill {
    QString today;       // "yyyy-mm-dd ..."
    QString userName, number;
    QList<OnceBillLine> lines;
    QString staffId, siteName, city;
    bool exchange = false;  // "换发票"
    QDate begin, end;
};

// The invoice's texts in the order they are drawn, as (x, y, text); the total in words only
// when the total is not negative.
struct PlacedText {
    int x = 0, y = 0;
    QString text;
    bool operator==(const PlacedText&) const = default;
};
QList<PlacedText> OnceBillTexts(const OnceBill& bill);

// Prints the invoice as one job ("打印用户 01 月发票", 宋体 10 point bold). A failure aborts the
// job and throws, as common::PrintInvoice does.
void PrintOnceBill(ui::Printing& printing, const OnceBill& bill);

}  // namespace refunds
