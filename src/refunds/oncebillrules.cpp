/*
 * Builds the one-off invoice: the fee-item select for each city, the ordered refusal checks, the
 * type code, and the positioned texts that PrintOnceBill draws in a single print job.
 * OnceBillTexts has no side effects, so the layout can be checked without a printer. PrintOnceBill
 * computes every text before opening the job.
 */
#include "oncebillrules.h"

#include "common/amounts.h"
#include "common/invoicelayout.h"
#include "common/sqlquote.h"

#include "ui/printing.h"

namespace refunds {

QString OnceBillItemSql(const QString& city) {
    QString id = QStringLiteral("acct_item_type_id"), name = QStringLiteral("acct_item_type_name");
    QString tables = QStringLiteral("tpm_acct_item_type");
    QString condition;
    // City 07 needs both attrib characters 6 and 8 set to '1'. City 03 limits the items to those
    // listed for the city in tpm_city_toll, so id and name are qualified with alias b. Any other
    // city needs only character 6.
    if (city == QLatin1String("07")) {
        condition = QStringLiteral(" where substr(attrib,6,1)='1' and substr(attrib,8,1)='1'");
    } else if (city == QLatin1String("03")) {
        id = QStringLiteral("b.acct_item_type_id");
        name = QStringLiteral("b.acct_item_type_name");
        tables = QStringLiteral("tpm_city_toll a,tpm_acct_item_type b");
        condition = QStringLiteral(" where a.acct_item_type_id = b.acct_item_type_id AND substr(b.attrib,6,1)='1' AND a.city_id = ") +
                    common::SqlText(city) + QStringLiteral(" ");
    } else {
        condition = QStringLiteral(" where substr(attrib,6,1)='1'");
    }
    return QStringLiteral(" SELECT ") + id + QStringLiteral(",") + name + QStringLiteral(" FROM ") + tables + QStringLiteral(" ") +
           condition + QStringLiteral(" ORDER BY ACCT_ITEM_type_id desc ");
}

QString OnceBillRefusal(const OnceBillCheck& c) {
    // The checks run in order and the first failure wins; an empty number is reported even when
    // the user name is also empty.
    if (c.billNumber.isEmpty()) return QStringLiteral("发票号不能为空");
    if (c.timesUsed > 0) return QStringLiteral("相同发票号不能打印两次");
    if (c.userName.isEmpty()) return QStringLiteral("用户名称不能为空");
    // In city 13 the invoice may print without a chosen reason.
    if (!c.typeChosen && c.city != QLatin1String("13")) return QStringLiteral("打印发票原因不能为空");
    if (c.lines == 0) return QStringLiteral("没有可以打印的费用信息");
    return {};
}

// Indexes outside 0..3, including -1 for no selection, fall back to "1"; index 2 gives "3".
QString InvoiceTypeCode(int index) { return index >= 0 && index <= 3 ? QString::number(index + 1) : QStringLiteral("1"); }

QList<PlacedText> OnceBillTexts(const OnceBill& b) {
    QList<PlacedText> t;
    // today must start with yyyy-mm-dd, since characters 0-3, 5-6 and 8-9 are taken as year, month
    // and day.
    t.append({520, 600, b.today.mid(0, 4)});
    t.append({590, 600, b.today.mid(5, 2)});
    t.append({660, 600, b.today.mid(8, 2)});
    t.append({240, 140, b.userName});
    t.append({980, 140, b.number});
    common::Money total;
    // Fee lines start at y 170 and step 30 down the page, so the fifth line lands at 290. Nothing
    // limits the number of lines.
    int y = 170;
    for (const OnceBillLine& l : b.lines) {
        t.append({50, y, common::InvoiceFeeLine(l.name, l.amount)});
        y += 30;
        total += l.amount;
    }
    // A negative total is printed only as a figure, without the amount in words.
    if (!total.isNegative()) t.append({390, 445, QStringLiteral("人民币") + common::AmountInWords(total)});
    t.append({1130, 445, common::InvoiceTotalFigure(total)});
    t.append({1130, 475, QStringLiteral(" ") + b.staffId});
    const QString site = QStringLiteral(" ") + b.siteName;
    // In city 02 an exchange invoice gets both the site name and the 换 marker at the same spot.
    // Otherwise only one of the two is drawn.
    if (b.city == QLatin1String("02") && b.exchange) t.append({1022, 520, site});
    t.append({1022, 520, b.exchange ? QStringLiteral("  换  ") : site});
    // Draws the year, month and day of a date 95 units apart on row 510. The begin date starts at
    // x 320 and the end date at 580.
    auto ymd = [&](const QDate& d, int x0, int step) {
        const QString text = d.toString(QStringLiteral("yyyy-MM-dd"));
        t.append({x0, 510, text.mid(0, 4)});
        t.append({x0 + step, 510, text.mid(5, 2)});
        t.append({x0 + 2 * step, 510, text.mid(8, 2)});
    };
    ymd(b.begin, 320, 95);
    ymd(b.end, 580, 95);
    return t;
}

void PrintOnceBill(ui::Printing& p, const OnceBill& bill) {
    // Every text first: an amount out of the words' range fails before the job starts.
    const QList<PlacedText> texts = OnceBillTexts(bill);
    p.beginDoc(common::MonthlyInvoiceTitle());
    try {
        ui::PrintFont font;
        font.name = QStringLiteral("宋体");
        font.points = 10;
        font.bold = true;
        p.setFont(font);
        for (const PlacedText& t : texts) p.textOut(t.x, t.y, t.text);
        p.endDoc();
    } catch (...) {
        // The job is aborted only when it actually started; the exception is rethrown in either
        // case.
        if (p.printing()) p.abort();
        throw;
    }
}

}  // namespace refunds
