// The numbered charging messages shared by the charging, invoice and refund screens.
#pragma once

#include <QString>

namespace common {

// The highest message number.
constexpr int kLastChargeMessage = 47;

// Number 0 is "系统提示", the title of the boxes that show these messages (25 is "宋体", the
// printing font); 1 to kLastChargeMessage are the texts. Any other number gives an empty text.
QString ChargeMessage(int number);

}  // namespace common
