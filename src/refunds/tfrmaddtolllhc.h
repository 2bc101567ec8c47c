// 20317 补交费用处理 (TfrmaddtollLHC)
//
// The supplementary-fee screen without the permission and pay-status checks and without the
// invoice; items 1059 and 1165 are refused for products 29, 30, 31, 35, 100 and 101. Its items
// come from TfrmselacctLHC.
#pragma once

#include "tfrmaddtoll.h"

class TfrmaddtollLHC : public Tfrmaddtoll {
    Q_OBJECT
public:
    explicit TfrmaddtollLHC(QWidget* parent = nullptr);
};
