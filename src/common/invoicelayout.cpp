/*
 * Builds the texts of the pre-printed invoice and prints it. PrintInvoice adds up the printed
 * lines and writes the total in words before it starts the job. It then draws the header, the fee
 * lines, the caller's texts, the totals, the staff, the site and the trailer at fixed positions,
 * in that order. On any exception it aborts the job and rethrows. PhsDiscountNotes is the only
 * part that queries the database: one QueryJoined call per discount, mostly over both the current
 * and the history table, and it returns positioned texts for Invoice::texts.
 */
#include "invoicelayout.h"

#include "amounts.h"
#include "fields.h"
#include "sqlquote.h"
#include "wrapping.h"

#include "ui/printing.h"

#include <functional>

namespace common {

QString MonthlyInvoiceTitle() { return QStringLiteral("打印用户 ") + QStringLiteral("01") + QStringLiteral(" 月发票"); }

// The amount is right-aligned in 10 columns with two decimals, so 12.5 gives "     12.50" after
// the padded name.
QString InvoiceFeeLine(const QString& name, Money amount) { return PadToGbkWidth(name, 11) + amount.fixed(10, 2); }

QString InvoiceTotalWords(Money total) {
    // The words come from the absolute value, so the sign shows only as 负 in the prefix: -3 gives
    // "人民币负" followed by the words of 3.
    return (total.isNegative() ? QStringLiteral("人民币负") : QStringLiteral("人民币")) + AmountInWords(total.abs());
}

// fixed(8, 2) pads to 8 columns and trimmed() drops the leading blanks, so 5 gives "￥5.00" with no
// gap after the sign.
QString InvoiceTotalFigure(Money total) { return QStringLiteral("￥") + total.fixed(8, 2).trimmed(); }

Money InvoiceTotal(const Invoice& invoice) {
    // Starts from a default Money; lines with printed false are skipped, so an invoice with no
    // printed lines gives that default.
    Money total;
    for (const InvoiceLine& l : invoice.lines)
        if (l.printed) total += l.amount;
    return total;
}

QList<InvoiceText> WrappedInvoiceText(const QString& text, int x, int y, int width, int step, int maxLines, double points) {
    QStringList lines;
    WrapDoubleByteText(text, width, lines);
    QList<InvoiceText> out;
    // Lines past maxLines are dropped, and line i goes to y + i * step: three lines from y 180
    // with step 25 land at 180, 205 and 230.
    for (int i = 0; i < lines.size() && i < maxLines; ++i) out.append({x, y + i * step, lines[i], points});
    return out;
}

QList<InvoiceText> PhsDiscountNotes(const QString& order, const QString& product, const QString& branch, bool onlyFixedNotes,
                                    const QStringList& services) {
    QList<InvoiceText> texts;
    // Only products "3" and "4" get notes; any other product gives an empty list.
    if (product != QLatin1String("3") && product != QLatin1String("4")) return texts;
    const QString q = SqlText(order);
    // A select against the order's current discounts and against their history. The table name
    // is put in by concatenation: the quoted order may hold any character.
    using Select = std::function<QString(const QString& table)>;
    const QString current = QStringLiteral("tbm_user_favour"), history = QStringLiteral("tbm_favour_his");
    // Joins the same select over the current and the history table with UNION.
    auto both = [&](const Select& select) { return select(current) + QStringLiteral(" UNION ") + select(history); };
    // Counts the discount-74 rows over both tables. With lastColumn 0 QueryJoined returns the
    // count as text; a failed query gives empty text, toInt() reads that as 0, and the order is
    // treated as having no discount 74.
    const QString favour74 = QueryJoined(QStringLiteral("select count(*) from (") + both([&](const QString& t) {
                                             return QStringLiteral("SELECT a.favour_ID  FROM tpm_favour_action a, ") + t +
                                                    QStringLiteral(" b WHERE b.ework_id = ") + q +
                                                    QStringLiteral("   AND b.favour_id = 74   AND b.state = '1'   AND a.favour_ID = b.favour_ID");
                                         }) + QStringLiteral(")"),
                                         0);
    // Read before the branch so both the discount-74 and the discount-61 paths can use it; an
    // empty result leaves only the "phs串号：" prefix.
    const QString serial =
        QStringLiteral("phs串号：") + QueryJoined(QStringLiteral("SELECT T_MEMO FROM TBM_PHSCORRNUM WHERE NEW_EWORK_ID = ") + q, 0);
    // Discount 74 wins over every other note: its text and the serial are returned at once.
    // Product "3" gets the monthly-limit wording.
    if (favour74.toInt() > 0) {
        texts += WrappedInvoiceText(product == QLatin1String("3") ? QStringLiteral("预存话费送小灵通（Ⅱ）（每月限额消费）")
                                                                  : QStringLiteral("预存话费送小灵通（Ⅱ）"),
                                    730, 180, 8, 25, 6, 8);
        texts.append({630, 380, serial, 10});
        return texts;
    }
    // With onlyFixedNotes, nothing beyond the discount-74 check is added.
    if (onlyFixedNotes) return texts;
    // Wraps one queried value from (x, 180) with the default width, step, line count and 7 point;
    // an empty result adds nothing.
    auto block = [&](const QString& sql, int x) {
        const QString text = QueryJoined(sql, 0);
        if (!text.isEmpty()) texts += WrappedInvoiceText(text, x, 180);
    };
    // Reads the discount-56 name from the current discounts only, and only where object_id equals
    // the branch; it is placed unwrapped at 10 point.
    const QString f56 = QueryJoined(
        QStringLiteral("select favour_name from tpm_favour_action where favour_id =(select distinct favour_id from tbm_user_favour "
                       "where ework_id= ") +
            q + QStringLiteral(" and FAVOUR_ID='56') and object_id=") + SqlText(branch) + QStringLiteral(" "),
        0);
    if (!f56.isEmpty()) texts.append({720, 180, f56, 10});
    // Builds the select of payment-plan names for one discount id, for whichever table is passed
    // in.
    auto plan = [&](const char* favour) {
        return [&q, favour](const QString& t) {
            return QStringLiteral("SELECT distinct a.pay_idea_name FROM tpm_pay a, ") + t + QStringLiteral(" b WHERE b.ework_id = ") + q +
                   QStringLiteral("   AND b.favour_id = ") + QLatin1String(favour) +
                   QStringLiteral("   AND b.state = '1'   AND a.PAY_IDEA_ID = b.PAY_IDEA_ID");
        };
    };
    block(both(plan("58")), 630);
    // Discount 60 is looked up in the current table only, not in the history.
    block(plan("60")(current), 630);
    const QString f61 = QueryJoined(both([&](const QString& t) {
                                        return QStringLiteral("SELECT distinct a.favour_name FROM tpm_favour_action a, ") + t +
                                               QStringLiteral(" b WHERE b.ework_id = ") + q +
                                               QStringLiteral("   AND b.favour_id = 61   AND b.state = '1'   AND a.favour_ID = b.favour_ID");
                                    }),
                                    0);
    if (!f61.isEmpty()) {
        texts.append({630, 180, f61, 10});
        texts += WrappedInvoiceText(f61, 630, 180);
        // Only product "3" shows the serial beside discount 61.
        if (product == QLatin1String("3")) texts.append({630, 380, serial, 10});
    }
    block(both(plan("64")), 630);
    // Rule names of every rule with id 2 and up that the order's PAY_IDEA_ID matches, leaving out
    // discount 73, placed at x 680.
    block(both([&](const QString& t) {
              return QStringLiteral("SELECT distinct a.favour_rule_name  FROM tpm_favour a, ") + t + QStringLiteral(" b WHERE b.ework_id = ") +
                     q +
                     QStringLiteral("   AND b.state = '1' and a.favour_id!='73'   AND a.favour_rule_id = b.PAY_IDEA_ID   AND "
                                    "a.favour_rule_id>='2'");
          }),
          680);
    // The first service whose name contains "168" adds the package text; break keeps it from being
    // added twice.
    for (const QString& service : services)
        if (service.contains(QStringLiteral("168"))) {
            texts += WrappedInvoiceText(QStringLiteral("168信息包月"), 880, 180);
            break;
        }
    return texts;
}

void PrintInvoice(ui::Printing& p, const Invoice& inv) {
    const Money total = InvoiceTotal(inv);
    // The words first: an amount out of their range fails before the job starts.
    const QString words = inv.wordsPrefix.isEmpty() ? InvoiceTotalWords(total) : inv.wordsPrefix + AmountInWords(total.abs());
    // Every draw call below lies between beginDoc and endDoc; the catch keeps a failed draw from
    // leaving the job open.
    p.beginDoc(inv.title);
    try {
        ui::PrintFont font;
        font.name = QStringLiteral("宋体");
        font.points = 10;
        font.bold = true;
        p.setFont(font);
        p.textOut(165, 108, inv.order);
        if (!inv.operatorLabel.isEmpty()) p.textOut(520, 108, inv.operatorLabel);
        if (!inv.dateAtBottom) {
            // Slices a "yyyy-mm-dd" date: characters 0–3 are the year, 5–6 the month, 8–9 the day.
            p.textOut(935, 108, inv.date.mid(0, 4));
            p.textOut(1030, 108, inv.date.mid(5, 2));
            p.textOut(1100, 108, inv.date.mid(8, 2));
        }
        p.textOut(inv.nameX, inv.nameY, inv.name);
        p.textOut(inv.numberX, 140, inv.number);
        int y = 170;
        for (const InvoiceLine& l : inv.lines) {
            if (l.printed) p.textOut(50, y, InvoiceFeeLine(l.name, l.amount));
            // y advances for unprinted lines too, so each line keeps its row on the form.
            y += 35;
        }
        for (const InvoiceText& t : inv.texts) {
            // The size changes only when it differs; font keeps the name and bold set above.
            if (p.font().points != t.points) {
                font.points = t.points;
                p.setFont(font);
            }
            p.textOut(t.x, t.y, t.text);
        }
        // Goes back to 10 point, since the texts may have left another size set.
        font.points = 10;
        p.setFont(font);
        p.textOut(inv.wordsX, inv.wordsY, words);
        p.textOut(1050, inv.figureY, InvoiceTotalFigure(total));
        p.textOut(1085, inv.staffY, QStringLiteral(" ") + inv.staffId);
        if (!inv.siteName.isEmpty()) p.textOut(942, 515, QStringLiteral(" ") + inv.siteName);
        if (inv.dateAtBottom) {
            p.textOut(520, 650, inv.date.mid(0, 4));
            p.textOut(590, 650, inv.date.mid(5, 2));
            p.textOut(660, 650, inv.date.mid(8, 2));
        }
        for (const InvoiceText& t : inv.trailer) p.textOut(t.x, t.y, t.text);
        p.endDoc();
    } catch (...) {
        // Aborts only a job that is still running, then rethrows so the caller knows the invoice
        // was not printed.
        if (p.printing()) p.abort();
        throw;
    }
}

}  // namespace common
