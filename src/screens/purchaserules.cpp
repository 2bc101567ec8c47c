/*
 * Produces the terminal-function description and the positioned texts of the purchase agreement
 * printout from the agreement's fields.
 */
#include "purchaserules.h"

namespace screens {

QString TermFunctionText(const QString& messFlag, const QString& smsLanguage, const QString& cmodeFlag) {
    QString text;
    // A messFlag other than "1" means no SMS support, whatever the language code is.
    if (messFlag.trimmed() != QLatin1String("1"))
        text = QStringLiteral("不支持短信功能,");
    else if (smsLanguage.trimmed() == QLatin1String("1"))
        text = QStringLiteral("支持中文短信功能,");
    else if (smsLanguage.trimmed() == QLatin1String("2"))
        text = QStringLiteral("支持英文短信功能,");
    else
        text = QStringLiteral("支持其它语种短信功能,");
    // The first part ends with a comma, and this part adds a leading space before the web-access
    // text.
    text += cmodeFlag.trimmed() == QLatin1String("1") ? QStringLiteral(" 支持上网功能") : QStringLiteral(" 不支持上网功能");
    return text;
}

QList<FormText> PurchaseAgreementLayout(const PurchaseAgreement& a) {
    QList<FormText> t;
    t << FormText{4.4, 15.0, a.order};
    // Product "3" places the texts at other positions and prints bindNum twice; any other product
    // leaves bindNum off the printout.
    if (a.productId.trimmed() == QLatin1String("3")) {
        t << FormText{9.8, 2.6, QStringLiteral("√")} << FormText{9.8, 7.5, a.number} << FormText{9.8, 14.7, a.bindNum}
          << FormText{10.5, 7.0, a.handsetType} << FormText{22.4, 4.5, a.number} << FormText{22.4, 14.2, a.bindNum};
    } else {
        t << FormText{11.5, 2.3, QStringLiteral("√")} << FormText{11.5, 7.5, a.number}
          << FormText{12.2, 2.6, a.handsetType} << FormText{22.4, 4.5, a.number};
    }
    // Only these last five entries pass the extra fourth value of 12.
    t << FormText{27.55, 4.1, a.siteName, 12} << FormText{27.55, 9.6, a.staffId, 12} << FormText{27.55, 13.7, a.year, 12}
      << FormText{27.55, 15.0, a.month, 12} << FormText{27.55, 15.8, a.day, 12};
    return t;
}

}  // namespace screens
