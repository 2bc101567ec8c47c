// The plain rules of the follow-up screen (20538) and the voice-mail order list (20537): the
// condition text of the follow-up list service and the voice-mail select, from the ticked
// conditions. Every value goes through the quoting helper.
#pragma once

#include <QDateTime>
#include <QString>

namespace screens {

// The follow-up list's conditions ("刷新"); a part counts when its box is ticked.
struct FollowUpConditions {
    bool branchChecked = false;
    QString branch;
    bool siteChecked = false;
    QString site;
    bool numChecked = false;
    QString numFrom, numTo;  // a range when numTo is given, else the single number numFrom
    bool staffChecked = false;
    QString staff;
    bool visitChecked = false;
    QDateTime visitBegin, visitEnd;
    bool productChecked = false;
    QString product;
    bool actionChecked = false;
    QString action;
    bool acceptChecked = false;
    QDateTime acceptBegin, acceptEnd;
    bool completed = true;  // the completion state chosen: complete_flag '1' or '0'
};

// FIELD2 of MQM_01_0006: the " and ..." parts in their fixed order.
QString FollowUpConditionText(const FollowUpConditions& c, const QString& city);

// The voice-mail list's conditions ("查询(&Q)").
struct VmailConditions {
    bool cancelled = false;  // CheckBox1: the cancelled orders (install_flag '9') instead of the others
    bool dateChecked = false;
    QDateTime begin, end;
    bool termChecked = false;
    bool termTaken = true;  // "领" / "未领"
    bool actionChecked = false;
    bool install = true;  // "装" / "拆"
    bool typeChecked = false;
    bool busy = true;  // "V_Mail(忙转）" (9156) / "V_Mail(闲转）" (9157)
};

QString VmailSql(const VmailConditions& c);

// Display texts of a voice-mail row: the install flag, the transfer function, the terminal flag.
QString VmailActionText(const QString& actionFlag);
QString VmailTransferText(const QString& function);
QString VmailTerminalText(const QString& flag);

}  // namespace screens
