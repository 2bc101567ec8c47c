// Amounts in Chinese capital numerals, as invoices print them ("壹佰元整").
#pragma once

#include "money.h"

#include <QString>

namespace common {

// The amount in yuan (two decimals) in capital numerals: digits 零 壹 贰 叁 肆 伍 陆 柒 捌 玖 with
// the position units 亿 仟 佰 拾 万 仟 佰 拾 元, then 角 and 分, closed by 整 (100 gives 壹佰元整,
// 5.05 gives 伍元零伍分整, 12.34 gives 壹拾贰元零叁角肆分整). Amounts below one yuan keep the
// routine's form (0.5 gives 元零伍角整). The amount must be at least 0 and, rounded to two
// decimals, below 1,000,000,000; callers print the sign of negative amounts themselves and
// pass the absolute value. Other amounts throw std::out_of_range. The fen is rounded half-up,
// as Money::fixed rounds the figure printed beside the words, so the two always agree.
QString AmountInWords(Money amount);

}  // namespace common
