// ShowForm: the module's entry. Refreshes the login context and the service configuration,
// creates the screen of a function code and embeds it in the host control.
#pragma once

#include "gateway/tgloble.h"

#include <QStringList>

#include <functional>

class QWidget;

namespace entry {

// The failures ShowForm reports to the host: a code that is not a decimal integer, a missing
// host control. (A missing or damaged parameter table raises TGloble::StaticDataError.)
class ShowFormError : public TGloble::Error {
public:
    using Error::Error;
};

// The function code of its decimal text (blanks around it allowed). Throws ShowFormError.
int ConvertCode(const QString& text);

// 1. loads the login context from login (nothing when nullptr); 2. converts the code; 3. loads
// the service configuration; 4. loads the static parameter table unless loaded; 5. creates
// the screen the catalog names for the code, stores it in its screen variable, makes it
// borderless, parents it into host, aligns it and gives it host's height. Returns the screen
// (the host owns it; it frees itself when closed) or nullptr for a code outside the catalog.
// Throws ShowFormError or TGloble::StaticDataError; no screen is created then.
// configLoaded runs once the service configuration of this call has been read, before the
// screen is created.
QWidget* ShowForm(QWidget* host, const QString& codeText, const QStringList* login,
                  const std::function<void()>& configLoaded = {});

}  // namespace entry
