/*
 * Runs one order read against a named service at TBMAddr and turns each returned record into a row
 * of strings. A gateway error yields an empty list, the same result as an order with no records.
 */
#include "servicereads.h"

#include "gateway/context.h"
#include "gateway/tgloble.h"

namespace refunds {

QList<QStringList> ReadOrderService(const QString& service, const QString& order, int outputs) {
    QList<QStringList> rows;
    try {
        TGloble::TTdeCon call;
        call.setWsnAddr(TGloble::addresses().TBMAddr);
        call.setServiceName(service);
        // With outputs 3, this declares FIELD1 as the input and FIELD2 to FIELD4 as outputs.
        for (int n = 1; n <= outputs + 1; ++n)
            call.AddParam(QStringLiteral("FIELD%1").arg(n), n == 1 ? TGloble::ptInput : TGloble::ptOutput);
        call.SetParamValue(0, order);
        call.setActive(true);
        if (call.Active() && call.RecordCount() > 0) {
            call.First();
            for (int r = 0; r < call.RecordCount(); ++r) {
                QStringList row;
                // Index 0 is the input, so output k is read at index k and stored at row[k - 1].
                for (int k = 1; k <= outputs; ++k) row << call.FieldByIndex(k);
                rows << row;
                call.Next();
            }
        }
        call.Close();
        call.Disconnect();
    } catch (const TGloble::Error&) {
        rows.clear();
    }
    return rows;
}

}  // namespace refunds
