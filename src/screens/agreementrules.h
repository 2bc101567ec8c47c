// Rules of the one-net agreement screen, without widgets.
#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace screens {

// The customer list's filter of "查询(&F)": by agreement type, customer number, a part of the
// name, or discount type; values quoted.
enum class ClientQuery { ByType, ByClientId, ByName, ByYhType };
QString ClientFilter(ClientQuery by, const QString& value);

// The first refusal of adding a customer, in the screen's order; empty when it may be added.
QString CustomerAddRefusal(const QString& id, const QString& name, const QString& type, const QString& protocol);

// A date of the list read by position (year 1-4, month 6-7, day 9-10); invalid when it is not.
QDate DateFromListText(const QString& text);

// A PHS agreement joining a one-net agreement: the member kind and PHS type of the
// agreement-type code "1" (four-digit V灵通), "2" (seven-digit) or "3" (校灵通).
struct PhsMember {
    QString kind, phsType;
};
PhsMember PhsMemberOf(const QString& agreementType);

// The queued fields of MBM_01_0142 for an agreement's items (code, fee) in list order:
// FIELD1 agreement; per item FIELD2 code, FIELD3 fee, FIELD4 "1"; then FIELD5 "1", or FIELD5
// "2" alone when there is no item.
QList<QPair<int, QString>> ItemFields(const QString& protocol, const QList<QPair<QString, QString>>& items);

}  // namespace screens
