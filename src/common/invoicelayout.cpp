#include "invoicelayout.h"

#include "amounts.h"
#include "wrapping.h"

#include "ui/printing.h"

namespace common {

QString MonthlyInvoiceTitle() { return QStringLiteral("打印用户 ") + QStringLiteral("01") + QStringLiteral(" 月发票"); }

QString InvoiceFeeLine(const QString& name, Money amount) { return PadToGbkWidth(name, 11) + amount.fixed(10, 2); }

QString InvoiceTotalWords(Money total) {
    return (total.isNegative() ? QStringLiteral("人民币负") : QStringLiteral("人民币")) + AmountInWords(total.abs());
}

QString InvoiceTotalFigure(Money total) { return QStringLiteral("￥") + total.fixed(8, 2).trimmed(); }

Money InvoiceTotal(const Invoice& invoice) {
    Money total;
    for (const InvoiceLine& l : invoice.lines)
        if (l.printed) total += l.amount;
    return total;
}

QList<InvoiceText> WrappedInvoiceText(const QString& text, int x, int y, int width, int step, int maxLines, double points) {
    QStringList lines;
    WrapDoubleByteText(text, width, lines);
    QList<InvoiceText> out;
    for (int i = 0; i < lines.size() && i < maxLines; ++i) out.append({x, y + i * step, lines[i], points});
    return out;
}

void PrintInvoice(ui::Printing& p, const Invoice& inv) {
    const Money total = InvoiceTotal(inv);
    // The words first: an amount out of their range fails before the job starts.
    const QString words = inv.wordsPrefix.isEmpty() ? InvoiceTotalWords(total) : inv.wordsPrefix + AmountInWords(total.abs());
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
            p.textOut(935, 108, inv.date.mid(0, 4));
            p.textOut(1030, 108, inv.date.mid(5, 2));
            p.textOut(1100, 108, inv.date.mid(8, 2));
        }
        p.textOut(inv.nameX, inv.nameY, inv.name);
        p.textOut(inv.numberX, 140, inv.number);
        int y = 170;
        for (const InvoiceLine& l : inv.lines) {
            if (l.printed) p.textOut(50, y, InvoiceFeeLine(l.name, l.amount));
            y += 35;
        }
        for (const InvoiceText& t : inv.texts) {
            if (p.font().points != t.points) {
                font.points = t.points;
                p.setFont(font);
            }
            p.textOut(t.x, t.y, t.text);
        }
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
        if (p.printing()) p.abort();
        throw;
    }
}

}  // namespace common
