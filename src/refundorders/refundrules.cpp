/*
 * Holds the refund rules that need no widgets: the input refusals and service fields of the
 * collection screen, the list select and date check of the processing screens, the packing of the
 * detail string and its pieces, and the error text cut to a byte budget. Each function takes plain
 * values and returns a string, list, optional or flag, so the screens pass in widget values and
 * act on the result.
 */
#include "refundrules.h"

#include "common/fields.h"
#include "common/gbk.h"
#include "common/sqlquote.h"

namespace refundorders {

using common::SqlText;

// The amount is trimmed first, so blanks alone count as empty. Any amount whose first character is
// '0' is refused, for example "0.5" and "05" as well as "0".
QString FavourCashRefusal(const QString& amount) {
    const QString a = amount.trimmed();
    if (a.isEmpty()) return QStringLiteral("优惠后金额不可以为空！");
    if (a.startsWith(u'0')) return QStringLiteral("优惠后金额值非法，请重新输入！");
    return {};
}

QString OverdueFilterRefusal(bool productChecked, bool actionChecked) {
    return productChecked && actionChecked ? QString() : QStringLiteral("您还未选择产品和动作");
}

QStringList OverdueFields(const QString& branch, const QString& site, const QString& staff,
                          const OverdueFilter& product, const OverdueFilter& action,
                          const OverdueFilter& oldProduct) {
    // An unticked filter sends an empty field rather than its picker's code.
    const auto code = [](const OverdueFilter& f) { return f.checked ? f.code.trimmed() : QString(); };
    return {branch.trimmed(), site.trimmed(), staff.trimmed(), code(product), code(action), code(oldProduct)};
}

// The selected columns follow RecordColumn order, which Fill and DetailOf index by. Discount
// always filters on object_id equal to the branch code; Overdue adds a site filter only when the
// site is ticked.
std::optional<QString> RefundListSql(ListKind kind, const ListConditions& c) {
    QString sql = QStringLiteral(
        "select EWORK_ID, USER_NAME, CUST_CARD_TYPE, CUST_CARD_NO, to_char(ACCT_ID) ACCT_ID, "
        "to_char(PRODUCT_ID) PRODUCT_ID, to_char(ACTION_TYPE_ID) no1, to_char(OLD_PRODUCT_ID) no2, NUM, "
        "to_char(FAVOUR_RULE_ID) FAVOUR_RULE_ID, to_char(FAVOUR_ID) FAVOUR_ID, "
        "to_char(ACCT_ITEM_TYPE_ID) ACCT_ITEM_TYPE_ID, RETURN_VALUE, RETURN_FLAG, "
        "to_char(IN_DATE,'yyyy-mm-dd') no3, to_char(ACCEPT_DATE,'yyyy-mm-dd') no4, "
        "to_char(RETURN_DATE,'yyyy-mm-dd') no5, to_char(HL_DATE,'yyyy-mm-dd') no6, STAFF_ID, SITE_ID, OBJECT_ID, "
        "RETURN_TYPE_ID, ADDR, FACT_VALUE, REASON_ID, BRANCH_NO, NOTE, FIRST_NOTE, SECOND_NOTE "
        "from tbm_return_ord where ");
    if (kind == ListKind::Discount) {
        sql += QStringLiteral("RETURN_TYPE_ID='1' and RETURN_FLAG='0'");
        sql += QStringLiteral(" and object_id = ") + SqlText(c.branch);
    } else {
        sql += QStringLiteral("RETURN_FLAG='2'");
        if (c.siteChecked) sql += QStringLiteral(" and site_id = ") + SqlText(c.site);
    }
    // With no AM/PM in the format, Qt's hh is the 0-23 hour, which matches the hh24 mask of
    // to_date.
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    if (c.beginChecked)
        sql += QStringLiteral(" and accept_date >= to_date(") + SqlText(c.begin.toString(format)) +
               QStringLiteral(",'yyyy-mm-dd hh24:mi:ss') ");
    if (c.endChecked)
        sql += QStringLiteral(" and accept_date <= to_date(") + SqlText(c.end.toString(format)) +
               QStringLiteral(",'yyyy-mm-dd hh24:mi:ss') ");
    const struct {
        bool checked;
        QString text;
        const char* column;
    } boxes[] = {{c.orderChecked, c.order, " and ework_id = "},
                 {c.userChecked, c.userName, " and user_name = "},
                 {c.numChecked, c.num, " and num = "}};
    // Each ticked box adds an equality on its trimmed text; for example, a ticked order " A1 "
    // adds ework_id equal to the quoted "A1". A ticked box that trims to empty cancels the whole
    // select.
    for (const auto& b : boxes) {
        if (!b.checked) continue;
        if (b.text.trimmed().isEmpty()) return std::nullopt;
        sql += QLatin1String(b.column) + SqlText(b.text.trimmed());
    }
    return sql + QStringLiteral(" order by EWORK_ID");
}

// Both ends are inclusive, so a begin equal to end or to now passes, and the end may lie in the
// future.
bool DatesValid(const QDateTime& begin, const QDateTime& end, const QDateTime& now) {
    return begin <= end && begin <= now;
}

// Always gives 22 pieces and 21 separators: missing pieces become empty and extra pieces are
// dropped. Without the swap, a piece ending in "|" followed by "||" would read as "|||" and shift
// where the split falls.
QString DetailString(const QStringList& pieces) {
    QStringList out;
    for (int i = 0; i < kDetailPieces; ++i) {
        QString p = pieces.value(i).trimmed();
        p.replace(u'|', QChar(0xFF5C));
        out << p;
    }
    return out.join(QStringLiteral("||"));
}

QString DetailPiece(const QString& detail, int n) {
    return common::NthField(detail, QStringLiteral("||"), n).trimmed();
}

// Walks the joined text one code point at a time, adding each character's GBK byte count, and
// stops before the first character that would pass 2,688. For example, at 2,687 bytes a 2-byte
// character ends the text there. A surrogate pair is counted and kept as one character.
QString ServiceErrorText(const QString& replyMessage, const QString& transportText, const QString& service) {
    const QString full = replyMessage + QStringLiteral("\r\n") + transportText + QStringLiteral("\r\n") + service;
    constexpr int kBufferBytes = 2688;
    QString out;
    int bytes = 0;
    for (const QChar* p = full.constData(); p != full.constData() + full.size();) {
        char32_t ch = p->unicode();
        int units = 1;
        if (p->isHighSurrogate() && p + 1 != full.constData() + full.size() && (p + 1)->isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(*p, *(p + 1));
            units = 2;
        }
        bytes += common::GbkCharBytes(ch);
        if (bytes > kBufferBytes) break;
        out.append(p, units);
        p += units;
    }
    return out;
}

}  // namespace refundorders
