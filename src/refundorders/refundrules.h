// The rules of the refund order screens without their widgets: the checks of the collection
// screen, the select of the processing screens' lists, their date check, the detail string
// handed to a detail dialog, and the error text of a failed service call.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace refundorders {

// ---------------------------------------------------------------------------------------
// Collection (20313)

// The refusal of the amount after discount, or empty when it may be sent: an empty (blank)
// amount "优惠后金额不可以为空！", one that starts with "0" "优惠后金额值非法，请重新输入！".
QString FavourCashRefusal(const QString& amount);

// The overdue collection needs the product and the action filter: "您还未选择产品和动作", or
// empty when both are ticked.
QString OverdueFilterRefusal(bool productChecked, bool actionChecked);

// FIELD1-FIELD6 of MBM_26_0003: the login's branch and site (never the pickers'), the staff,
// and the product, action and old-product codes of the ticked filters (empty when not
// ticked), each trimmed.
struct OverdueFilter {
    bool checked = false;
    QString code;
};
QStringList OverdueFields(const QString& branch, const QString& site, const QString& staff,
                          const OverdueFilter& product, const OverdueFilter& action,
                          const OverdueFilter& oldProduct);

// ---------------------------------------------------------------------------------------
// Processing lists (20311, 20312)

enum class ListKind {
    Discount,  // 20312: discount price-difference refunds still open
    Overdue,   // 20311: overdue refunds still open
};

// The query conditions of a list screen.
struct ListConditions {
    QString branch;                       // code of cbpsiteid
    bool siteChecked = false;             // ChkPsite
    QString site;                         // code of cbsiteid
    bool beginChecked = false, endChecked = false;
    QDateTime begin, end;                 // date picker + time picker
    bool orderChecked = false, userChecked = false, numChecked = false;
    QString order, userName, num;         // the boxes' texts
};

// The columns of the row record in select order.
enum RecordColumn {
    rcOrder = 0, rcUserName, rcCardType, rcCardNo, rcAcctId, rcProduct, rcAction, rcOldProduct, rcNum,
    rcFavourRule, rcFavour, rcAcctItem, rcReturnValue, rcReturnFlag, rcInDate, rcAcceptDate, rcReturnDate,
    rcHlDate, rcStaff, rcSite, rcObject, rcReturnType, rcAddr, rcFactValue, rcReason, rcBranchNo, rcNote,
    rcFirstNote, rcSecondNote, rcColumnCount
};

// The select of the list, or nothing when a ticked order, user or number box is empty (the
// list then stays empty). Values go into the text quoted.
std::optional<QString> RefundListSql(ListKind kind, const ListConditions& c);

// The date check of "查询": the start must not lie after the end nor in the future (now is
// the server's time). False means "您选择的日期无效".
bool DatesValid(const QDateTime& begin, const QDateTime& end, const QDateTime& now);

// ---------------------------------------------------------------------------------------
// Detail string

constexpr int kDetailPieces = 22;
// The 22 pieces joined by "||", each trimmed; a "|" inside a piece becomes "｜" so that no
// piece can shift the others.
QString DetailString(const QStringList& pieces);
// Piece n (from 1) of a detail string (NthField with "||"); "####" when missing.
QString DetailPiece(const QString& detail, int n);

// ---------------------------------------------------------------------------------------
// Service failures

// The text shown when a service call fails: the reply's message, "\r\n", the transport's
// error text, "\r\n" and the service name, kept to the 2,688 GBK bytes of the screens' error
// buffer (cut at a character).
QString ServiceErrorText(const QString& replyMessage, const QString& transportText, const QString& service);

}  // namespace refundorders
