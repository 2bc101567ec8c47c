// The operator's login context, taken from the list of name=value lines the host passes.
#pragma once

#include <QStringList>

namespace entry {

// Fills TGloble::login() from the list: each name of the login table is looked up (names
// compare ignoring case, the first line with the name wins) and its value, empty when the
// name is missing, replaces the stored one. Without a list (nullptr) nothing changes.
void LoadLoginContext(const QStringList* list);

// The value of name in a list of name=value lines: the text after the first "=" of the first
// line whose name matches ignoring case (blanks around the name do not count). The value is
// taken as the host wrote it, blanks included: a password may begin or end with one. Empty
// when missing.
QString LoginValue(const QStringList& list, const QString& name);

}  // namespace entry
