// Writes that must succeed or fail together: the queued-field calls and the direct call kit.
//
// Queued fields: PutField appends (n, value) to a process-wide list; CallNamedService and
// CallNamedServiceInTrans send the list as FIELDn occurrences in queued order and empty it
// after every call, success or failure.
//
// Direct call kit: a screen opens a transaction (TuxAttachBegin), fills process-wide
// request buffers itself (TuxAllocBuffers, TuxAddField), calls (TuxCall), reads the reply
// (TuxReply), frees the buffers and finally commits (TuxCommit).
//
// Every failure is shown to the operator as a message box through ui::dialogs().
#pragma once

#include "fml/fml32.h"

#include <QString>

#include <vector>

class QWidget;

namespace TGloble {

// ---- queued fields ---------------------------------------------------------------------

// One queued parameter: FIELDn = value (trimmed).
struct TFielddata {
    int n = 0;
    QString value;
};

void PutField(int n, const QString& value);
void ClearFields();
// The queued records in order.
const std::vector<TFielddata>& QueuedFields();

// Message kinds: 0 "修改数据成功！", 1 "新增数据成功！", 2 "删除数据成功！" after success;
// 99 suppresses the failure box (CallNamedService only); any other value shows nothing on
// success.
enum MessageKind { mkModified = 0, mkAdded = 1, mkDeleted = 2, mkSilentFailure = 99 };

bool CallNamedService(const QString& address, QWidget* owner, const QString& service, long bufferSize,
                      int messageKind);

// Modes: 0 begin, call, commit; 1 begin and call, leave the transaction open; 2 call inside
// the open transaction; 3 call and commit.
enum TransMode { tmBeginCallCommit = 0, tmBeginCall = 1, tmCall = 2, tmCallCommit = 3 };

bool CallNamedServiceInTrans(const QString& address, QWidget* owner, const QString& service, int timeoutSeconds,
                             long bufferSize, int mode, int messageKind);

// The text shown for a failed call: the trimmed reply message when there is one; otherwise
// the service and the transport's text, or a fixed text when that is empty too.
QString CallFailureText(const QString& service, const QString& replyMessage, const QString& transportText);

// ---- direct call kit ---------------------------------------------------------------------

bool TuxAttach(const QString& address);
// Attaches and begins a transaction of 45 seconds; TuxAttachBegin30 of 30 seconds.
bool TuxAttachBegin(const QString& address);
bool TuxAttachBegin30(const QString& address);
// Allocates the request and reply buffers of size bytes each. On failure frees both, aborts
// the transaction and ends the connection; the NoTran form does not abort.
bool TuxAllocBuffers(long size);
bool TuxAllocBuffersNoTran(long size);
bool TuxAddField(fml::FLDID32 id, const QString& value);
// Calls the trimmed service with the request buffer; the reply becomes TuxReply(). On
// failure aborts the transaction and ends the connection (the NoTran form only ends the
// connection), shows the message (title "提示信息"), frees both buffers and returns false.
bool TuxCall(const QString& service, const QString& messagePrefix, QWidget* owner, QWidget* window = nullptr);
bool TuxCallNoTran(const QString& service, const QString& messagePrefix, QWidget* owner, QWidget* window = nullptr);
// The message TuxCall shows for a failure.
QString TuxCallFailureText(const QString& service, const QString& prefix, const QString& replyMessage,
                           const QString& transportText);
fml::Buffer* TuxReply();
// A reply field as text (empty when absent).
QString TuxReplyField(fml::FLDID32 id, int occurrence = 0);
void TuxFreeBuffers();
// Commits; on failure aborts and ends the connection (false); on success ends the connection.
bool TuxCommit();

}  // namespace TGloble
