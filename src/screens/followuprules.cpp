/*
 * Builds SQL condition text for the follow-up list and the complete voice-mail select from ticked
 * screen conditions, and maps voice-mail codes to display words. Every value goes through SqlText,
 * and each date goes through to_date with a format mask that matches the Qt pattern of when().
 */
#include "followuprules.h"

#include "common/sqlquote.h"

using common::SqlText;

namespace screens {

namespace {

QString when(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The Oracle mask 'yyyy-mm-dd hh24:mi:ss' reads exactly what when() writes, so both sides must
// change together.
QString toDate(const QDateTime& t) {
    return QStringLiteral("to_date(") + SqlText(when(t)) + QStringLiteral(",'yyyy-mm-dd hh24:mi:ss')");
}

}  // namespace

// Each part begins with a space and "and", so the result can be appended straight after an
// existing WHERE clause.
QString FollowUpConditionText(const FollowUpConditions& c, const QString& city) {
    QString s;
    if (c.branchChecked) s += QStringLiteral(" and object_id=") + SqlText(c.branch);
    if (c.siteChecked) s += QStringLiteral(" and site_id=") + SqlText(c.site);
    if (c.numChecked) {
        // A blank numTo makes this an equality on numFrom; otherwise it is an inclusive range from
        // numFrom to numTo.
        if (!c.numTo.trimmed().isEmpty())
            s += QStringLiteral(" and sel_num>=") + SqlText(c.numFrom.trimmed()) + QStringLiteral(" and sel_num<=") +
                 SqlText(c.numTo.trimmed());
        else
            s += QStringLiteral(" and sel_num=") + SqlText(c.numFrom.trimmed());
    }
    // The trailing ')' closes the tbm_visit_info subselect opened below. The window is built every
    // time but used only when visitChecked is set.
    const QString visitWindow = QStringLiteral(" AND visit_date >= ") + toDate(c.visitBegin) +
                                QStringLiteral(" AND visit_date <= ") + toDate(c.visitEnd) + QLatin1Char(')');
    if (c.staffChecked) {
        s += QStringLiteral(" and ework_id in (select ework_id from tbm_visit_info where city_id =") + SqlText(city) +
             QStringLiteral(" and staff_id=") + SqlText(c.staff);
        // Without the visit window the subselect still needs its closing parenthesis.
        s += c.visitChecked ? visitWindow : QStringLiteral(")");
    } else if (c.visitChecked) {
        s += QStringLiteral(" AND ework_id in (select ework_id from tbm_visit_info where city_id =") + SqlText(city) +
             visitWindow;
    }
    if (c.productChecked) s += QStringLiteral(" and product_id=") + SqlText(c.product);
    if (c.actionChecked) s += QStringLiteral(" and action_type_id=") + SqlText(c.action);
    if (c.acceptChecked)
        s += QStringLiteral("   AND accept_date>=") + toDate(c.acceptBegin) + QStringLiteral("   AND accept_date<=") +
             toDate(c.acceptEnd);
    // The completion clause is always appended, so the text is never empty.
    s += c.completed ? QStringLiteral(" and complete_flag='1'") : QStringLiteral(" and complete_flag='0'");
    return s;
}

QString VmailSql(const VmailConditions& c) {
    // state '1' is always required. The cancelled flag only chooses between install_flag '9' and
    // every other install flag.
    QString s = QStringLiteral(" SELECT a.sel_num, to_char(a.accept_date,'yyyy-mm-dd hh24:mi:ss') accept_date, a.staff_id, ") +
                QStringLiteral("        b.ACTION_FLAG,b.newfunc_id , funExistVmailTerm(a.ework_id) flag") +
                QStringLiteral("   FROM tbm_oper_his a, tbm_newfun_reso b") +
                QStringLiteral("  WHERE a.ework_id = b.ework_id") +
                QStringLiteral("    AND b.newfunc_id IN ('9156', '9157')");
    s += c.cancelled ? QStringLiteral("    and a.state='1' and a.install_flag='9' ")
                     : QStringLiteral("    and a.state='1' and a.install_flag<>'9' ");
    if (c.dateChecked)
        s += QStringLiteral("   AND a.accept_date>=") + toDate(c.begin) + QStringLiteral("   AND a.accept_date<=") +
             toDate(c.end);
    // Each of the last three filters applies only when its box is ticked; the paired bool then
    // picks one of two values.
    if (c.termChecked)
        s += c.termTaken ? QStringLiteral("   AND funExistVmailTerm(a.ework_id)='1'")
                         : QStringLiteral("   AND funExistVmailTerm(a.ework_id)='0'");
    if (c.actionChecked) s += c.install ? QStringLiteral("   AND b.ACTION_FLAG='1'") : QStringLiteral("   AND b.ACTION_FLAG='2'");
    if (c.typeChecked) s += c.busy ? QStringLiteral("   AND b.newfunc_id='9156'") : QStringLiteral("   AND b.newfunc_id='9157'");
    // An order with both transfers: busy before idle on every database.
    return s + QStringLiteral(" ORDER BY a.accept_date, a.sel_num, b.newfunc_id");
}

QString VmailActionText(const QString& actionFlag) {
    if (actionFlag == QLatin1String("1")) return QStringLiteral("装");
    if (actionFlag == QLatin1String("2")) return QStringLiteral("拆");
    // Unknown codes are shown unchanged, and the same holds for the two functions below.
    return actionFlag;
}

QString VmailTransferText(const QString& function) {
    if (function == QLatin1String("9156")) return QStringLiteral("忙转");
    if (function == QLatin1String("9157")) return QStringLiteral("闲转");
    return function;
}

QString VmailTerminalText(const QString& flag) {
    if (flag == QLatin1String("1")) return QStringLiteral("领");
    if (flag == QLatin1String("0")) return QStringLiteral("未领");
    return flag;
}

}  // namespace screens
