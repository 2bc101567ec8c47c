// The invoice on pre-printed paper: the header (order, operator label, date), the name and the
// business number, one fee line per item, texts placed beside the lines (discount notes, the
// invoice note of the branch, additional services, the payment way), the total in words and
// figures, the staff and the site. Screens fill an Invoice and print it; the layout itself
// knows no screen and, but for the PHS discount notes the reprints share, no query.
//
// Coordinates are printer units (ui::Printing). A fee line is the item name padded to 11 GBK
// bytes ("%-11s") followed by the amount as "%10.2f"; the total line is "人民币" (or "人民币负")
// with the amount in capital numerals and "￥" with the total as "%8.2f".
#pragma once

#include "money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ui {
class Printing;
}

namespace common {

struct InvoiceText {
    int x = 0, y = 0;
    QString text;
    double points = 10;
};

struct InvoiceLine {
    QString name;
    Money amount;
    bool printed = true;  // a line not printed keeps its place and counts in no total
};

struct Invoice {
    QString title;          // the print job's title
    QString order;          // at (165, 108)
    QString operatorLabel;  // at (520, 108)
    QString date;           // "yyyy-mm-dd ...": year, month and day at (935/1030/1100, 108)
    QString name;           // at (nameX, nameY)
    int nameX = 240, nameY = 140;
    QString number;         // at (numberX, 140)
    int numberX = 980;
    QList<InvoiceLine> lines;  // from y 170, 35 apart, at x 50
    QList<InvoiceText> texts;  // drawn after the lines, in order
    QString staffId;           // " " + staff at (1085, staffY)
    QString siteName;          // " " + site at (942, 515) when not empty

    // Where the monthly and reprint forms differ from the counter invoice.
    bool dateAtBottom = false;  // year, month and day at (520/590/660, 650) instead of the header
    int wordsX = 310, wordsY = 445;
    int figureY = 445;  // "￥" + total at (1050, figureY)
    int staffY = 480;
    QString wordsPrefix;  // when set: prefix + the words of the absolute total (the refund voucher)
    QList<InvoiceText> trailer;  // drawn last at 10 point ("补打" on a reprint)
};

// The title of the monthly invoice (also the job title of the reprint and refund voucher).
QString MonthlyInvoiceTitle();

QString InvoiceFeeLine(const QString& name, Money amount);
// "人民币" + the amount in words, "人民币负" + the words of its absolute value when negative.
QString InvoiceTotalWords(Money total);
// "￥" + the total as "%8.2f", trimmed.
QString InvoiceTotalFigure(Money total);
// The sum of the printed lines.
Money InvoiceTotal(const Invoice& invoice);

// The text cut into lines of at most width two-byte characters (WrapDoubleByteText), placed from
// (x, y) step units apart; at most maxLines lines.
QList<InvoiceText> WrappedInvoiceText(const QString& text, int x, int y, int width = 8, int step = 25, int maxLines = 6,
                                      double points = 7);

// The discount notes of a PHS order on the reprint (20304) and the deferred-fee invoice (20314):
// none unless the product is "3" or "4". An order holding discount 74 (current or in its history)
// gets the fixed prepayment text at 8 point from (730, 180) and "phs串号：" with the serial of its
// number change at (630, 380). Otherwise, unless onlyFixedNotes (the monthly form), the names of
// its discounts 56, 58, 60, 61 and 64 and of its discount rules (all but discount 73), each where
// the counter form has it, and "168信息包月" from (880, 180) when one of the order's additional
// services (services: their names) is the 168 information package. The branch is the object of
// discount 56's name.
QList<InvoiceText> PhsDiscountNotes(const QString& order, const QString& product, const QString& branch, bool onlyFixedNotes,
                                    const QStringList& services = {});

// Prints the invoice as one job on printing. A failure aborts the job and throws
// ui::PrintError (std::runtime_error for anything else the layout cannot draw); nothing is
// swallowed, so the caller can record that the invoice was not printed.
void PrintInvoice(ui::Printing& printing, const Invoice& invoice);

}  // namespace common
