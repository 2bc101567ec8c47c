// The refund and supplement request MBM_04_0029, built directly in FML32 and committed in a
// transaction of 30 seconds on TBMAddr (request buffer 16,384 bytes, reply 1,024).
#pragma once

#include "refundrules.h"

namespace refunds {

struct ChargeCallResult {
    enum Result { Ok, CallFailed, ReplyIncomplete, CommitFailed } result = Ok;
    QString text;            // what to show on failure: the server's text, "获取数据失败", "保存数据失败"
    QString field1, field2;  // reply FIELD1 (10 characters) and FIELD2 (60)
};

ChargeCallResult CallChargeService(const Fields& fields);

}  // namespace refunds
