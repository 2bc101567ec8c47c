// 选择补交科目 for 补交费用处理(LHC) (TfrmselacctLHC): the same dialog as Tfrmselacct, always
// with the general fee-item list, writing into TfrmaddtollLHC's list and totals.
#pragma once

#include "tfrmselacct.h"

class TfrmselacctLHC : public Tfrmselacct {
    Q_OBJECT
public:
    explicit TfrmselacctLHC(const SupplementFeeTarget& target, QWidget* parent = nullptr);
};
