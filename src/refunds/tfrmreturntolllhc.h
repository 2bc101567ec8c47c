// 20316 20531 退费处理 (Tfrmreturntolllhc)
//
// The refund screen without the voucher, the existence check and the refund permission: the
// amount paid out of a refund line can be typed (double-click), capped at the amount due back.
#pragma once

#include "tfrmreturntoll.h"

class Tfrmreturntolllhc : public Tfrmreturntoll {
    Q_OBJECT
public:
    explicit Tfrmreturntolllhc(QWidget* parent = nullptr);
};
