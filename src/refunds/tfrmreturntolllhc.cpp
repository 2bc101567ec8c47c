/*
 * Builds the refund screen in its lhc mode by passing true to the protected base constructor.
 */
#include "tfrmreturntolllhc.h"

Tfrmreturntolllhc::Tfrmreturntolllhc(QWidget* parent) : Tfrmreturntoll(true, parent) {}
