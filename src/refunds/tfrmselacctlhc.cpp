/*
 * Passes cityItems false, so this dialog always uses the general fee-item list.
 */
#include "tfrmselacctlhc.h"

TfrmselacctLHC::TfrmselacctLHC(const SupplementFeeTarget& target, QWidget* parent)
    : Tfrmselacct(target, false, parent) {}
