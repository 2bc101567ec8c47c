// Rules of the staff-id and handset purchase screens, without widgets: a handset model's
// function text and the layout of the purchase agreement on its pre-printed form.
#pragma once

#include <QList>
#include <QString>

namespace screens {

// "不支持短信功能," / "支持中文短信功能," / "支持英文短信功能," / "支持其它语种短信功能,", then
// " 不支持上网功能" or " 支持上网功能". messFlag "1" supports short messages; smsLanguage "1"
// Chinese, "2" English, other: other languages; cmodeFlag "1" internet access.
QString TermFunctionText(const QString& messFlag, const QString& smsLanguage, const QString& cmodeFlag);

// What the purchase agreement prints.
struct PurchaseAgreement {
    QString order, number, productId, handsetType, bindNum, siteName, staffId, year, month, day;
};

// One text of the form: at (row, column) in the form's own measure, to which the base -1.875
// is added before MillimetresToUnits; drawn at x = column, y = row.
struct FormText {
    double row = 0, column = 0;
    QString text;
    int points = 16;
};
constexpr double kFormBase = -1.875;

// The texts in the order they are drawn: product "3" (with its bound number) has its own
// rows; every other product the same.
QList<FormText> PurchaseAgreementLayout(const PurchaseAgreement& a);

}  // namespace screens
