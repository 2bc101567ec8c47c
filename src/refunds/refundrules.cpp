/*
 * Builds the field lists for MBM_04_0029 refunds and supplements, and the checks around them. A
 * refund is sent with sign "-" and its paid amounts negated; a supplement is sent with "+" and its
 * amounts as given. Both use header fields 1-24 followed by a group of fields 25-31 for each line,
 * so line n is the n-th occurrence of each of those fields.
 */
#include "refundrules.h"

namespace refunds {

QString NegatedAmount(const QString& text) {
    // Flips the sign as text, not as a number: "12.5" gives "-12.5" and "-3" gives "3". An empty
    // text becomes "-", and "--3" becomes "-3".
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('-'))) return t.mid(1);
    return QLatin1Char('-') + t;
}

// Only an amount that does not start with a minus after trimming may be moved.
bool RefundMovable(const QString& paid) { return !paid.trimmed().startsWith(QLatin1Char('-')); }

Fields RefundFields(const RefundInput& in) {
    // Fields 7 and 20 both carry the negated paid-out total, and the staff id fills both 4 and 8.
    Fields f = {
        {1, in.order},        {2, QStringLiteral("0")},  {3, in.askId},
        {4, in.staffId},      {5, in.site},              {6, in.dueTotal},
        {7, NegatedAmount(in.paidOutTotal)},             {8, in.staffId},
        {9, QStringLiteral("-")},                        {10, in.payWay},
        {11, QStringLiteral("0")},                       {12, QString()},
        {13, QString()},      {14, in.reason},           {15, in.city},
        {16, in.payState},    {17, QString()},           {18, QString()},
        {19, QString()},      {20, NegatedAmount(in.paidOutTotal)},
        {21, in.bureau},      {22, QStringLiteral("0")}, {23, QString()},
        {24, QString()},
    };
    // Each line adds seven fields in fixed order. With no lines, only the header is sent.
    for (const RefundLine& l : in.lines) {
        f.append({25, l.item});
        f.append({26, NegatedAmount(l.paidOut)});
        f.append({27, QStringLiteral("0")});
        f.append({28, l.due});
        f.append({29, l.wayId});
        f.append({30, l.stateId});
        f.append({31, QString()});
    }
    return f;
}

std::optional<common::Money> CappedRefund(const QString& typed, const QString& due) {
    // Returns nullopt for blank or non-numeric text. An amount above the due is cut to the due, so
    // typed 80 with due 50 gives 50. A negative typed amount passes through unchanged.
    const auto amount = common::Money::parse(typed.trimmed());
    if (!amount) return std::nullopt;
    const common::Money cap = common::Money::fromText(due);
    return *amount > cap ? cap : *amount;
}

QString RefundCheckUnit(const QString& product) {
    static const QStringList audited = {QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("29"),
                                        QStringLiteral("30"), QStringLiteral("35"), QStringLiteral("101")};
    // FlowRefusal uses this unit to choose its message.
    return audited.contains(product.trimmed()) ? QStringLiteral("002") : QStringLiteral("010");
}

QString FlowRefusal(const QString& unit, bool hasFlow, bool unitPassed, bool atUnitNow) {
    // There is no refusal without a flow, before the unit has passed, or while the order still
    // sits at that unit. Unit "010" reports the quality-check text, and any other unit reports the
    // audit text.
    if (!hasFlow || !unitPassed || atUnitNow) return {};
    return unit == QLatin1String("010") ? QStringLiteral("该业务已过质检,不能退费") : QStringLiteral("该业务已过稽核,不能退费");
}

Fields SupplementFields(const SupplementInput& in) {
    // Only the order is trimmed here. Field 18 flags whether discounts exist, and fields 7 and 20
    // both carry the fact total with no sign change.
    Fields f = {
        {1, in.order.trimmed()}, {2, QStringLiteral("0")}, {3, in.askId},        {4, in.staffId},
        {5, in.site},            {6, in.dueTotal},          {7, in.factTotal},    {8, in.staffId},
        {9, QStringLiteral("+")}, {10, in.payWay},          {11, QStringLiteral("0")}, {12, QString()},
        {13, QString()},         {14, QString()},           {15, in.city},        {16, in.payState},
        {17, in.favourCode},     {18, in.hasFavours ? QStringLiteral("1") : QStringLiteral("0")},
        {19, in.initialType},    {20, in.factTotal},        {21, in.bureau},      {22, QStringLiteral("0")},
        {23, QString()},         {24, QString()},
    };
    for (const SupplementLine& l : in.lines) {
        f.append({25, l.item});
        f.append({26, l.fact});
        f.append({27, l.favour});
        f.append({28, l.due});
        f.append({29, l.way});
        f.append({30, l.state});
        f.append({31, QString()});
    }
    return f;
}

bool LhcItemRefused(const QString& product, const QString& item) {
    static const QStringList products = {QStringLiteral("29"), QStringLiteral("30"),  QStringLiteral("31"),
                                         QStringLiteral("35"), QStringLiteral("100"), QStringLiteral("101")};
    const QString i = item.trimmed();
    // Items 1059 and 1165 are refused only for products 29, 30, 31, 35, 100 and 101; both values
    // are trimmed before comparing.
    return products.contains(product.trimmed()) && (i == QLatin1String("1059") || i == QLatin1String("1165"));
}

}  // namespace refunds
