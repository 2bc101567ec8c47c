/*
 * Constructs the base supplementary-fee screen with its lhc flag set to true.
 */
#include "tfrmaddtolllhc.h"

TfrmaddtollLHC::TfrmaddtollLHC(QWidget* parent) : Tfrmaddtoll(true, parent) {}
