// One business service call of the refund order screens, in request and reply buffers the
// screen allocates itself, inside the transaction the screen opened with TuxAttachBegin.
#pragma once

#include <QString>
#include <QStringList>

namespace refundorders {

// Ends any transport connection and opens a 45-second transaction at TBMAddr. False (the
// connection ended) when that fails; the caller warns "初始化环境失败".
bool BeginRefundTransaction();

// Allocates 1024-byte FML32 request and reply buffers, adds fields as FIELD1, FIELD2, ... and
// calls the service with flags 0 (inside the open transaction). Both buffers are freed in every
// case. A failed allocation, add or call aborts the transaction, ends the connection and puts
// the text to show into *errorText (ServiceErrorText).
bool CallInOwnBuffers(const QString& service, const QStringList& fields, QString* errorText);

}  // namespace refundorders
