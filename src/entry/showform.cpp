/*
 * Turns a host's function code into a new screen inside the host control. ShowForm runs in a fixed
 * order: login context, code check, configuration and then the caller's hook, static data, catalog
 * lookup, and last creation, recording and placement.
 */
#include "showform.h"

#include "catalogtable.h"
#include "login.h"
#include "placement.h"
#include "screens.h"
#include "screenvars.h"

#include "gateway/config.h"
#include "gateway/context.h"
#include "gateway/staticdata.h"

#include <QRegularExpression>
#include <QWidget>

namespace entry {

int ConvertCode(const QString& text) {
    // Only optional blanks, one sign and digits pass. " 7 " gives 7, while "7a", "" or a value too
    // large for int leaves ok false and throws.
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    bool ok = false;
    const int code = decimal.match(text).hasMatch() ? text.trimmed().toInt(&ok) : 0;
    if (!ok) throw ShowFormError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return code;
}

QWidget* ShowForm(QWidget* host, const QString& codeText, const QStringList* login,
                  const std::function<void()>& configLoaded) {
    LoadLoginContext(login);
    const int code = ConvertCode(codeText);
    TGloble::LoadServiceConfig();
    if (configLoaded) configLoaded();
    TGloble::StaticData::EnsureLoaded();

    const CatalogEntry* entry = findCatalogEntry(code);
    // An unknown code returns nullptr without error, and it is checked before the host, so such a
    // call needs no host.
    if (!entry) return nullptr;
    if (!host) throw ShowFormError(QStringLiteral("ShowForm needs a host control for function %1").arg(code));

    const ScreenChoice& choice = entry->choose(TGloble::login().cityid.toStdString());
    const QString screenClass = QString::fromLatin1(choice.screenClass);
    QPointer<QWidget>& variable = ScreenVariable(screenClass);
    // Cleared first, so that while the new screen is being built its class variable names no older
    // screen.
    variable = nullptr;
    QWidget* screen = CreateScreen(*entry, choice);
    if (entry->mode == Mode::OpenMode1) screen->setProperty("OpenMode", QStringLiteral("1"));
    variable = screen;
    RememberScreen(screen);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    PlaceScreen(screen, host, choice.align, choice.height);
    if (entry->mode == Mode::DepositRefund) screen->setProperty("DepositMode", true);
    if (entry->mode == Mode::NoDepositRefund) screen->setProperty("DepositMode", false);
    return screen;
}

}  // namespace entry
