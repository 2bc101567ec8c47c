/*
 * Wraps the transport steps of a collection: BeginRefundTransaction resets the connection and
 * opens the transaction, CallInOwnBuffers runs one service inside it, and the caller commits
 * afterwards.
 */
#include "servicecall.h"

#include "refundrules.h"

#include "atmi/atmi.h"
#include "fml/fields.h"
#include "gateway/calllog.h"
#include "gateway/context.h"
#include "gateway/tuxcalls.h"

namespace refundorders {

bool BeginRefundTransaction() {
    // Drops any earlier connection first so the attach starts fresh; a failed attach is ended
    // again.
    atmi::tpterm();
    if (TGloble::TuxAttachBegin(TGloble::addresses().TBMAddr)) return true;
    atmi::tpterm();
    return false;
}

bool CallInOwnBuffers(const QString& service, const QStringList& fields, QString* errorText) {
    fml::Buffer* request = atmi::tpalloc("FML32", nullptr, 1024);
    fml::Buffer* reply = atmi::tpalloc("FML32", nullptr, 1024);
    bool ok = request && reply;
    // Field numbers start at 1, and the loop stops at the first failed add.
    for (int i = 0; ok && i < fields.size(); ++i) ok = request->add(fml::FIELD(i + 1), fields[i].toStdString());
    if (ok) {
        long length = 0;
        const QByteArray name = service.toLatin1();
        // tpcall may replace the reply buffer, so reply is passed by address and the tpfree below
        // frees whichever buffer it now holds.
        ok = atmi::tpcall(name.constData(), request, 0, &reply, &length, 0) != -1;
    }
    if (!ok) {
        QString message;
        if (reply)
            if (auto m = reply->get(fml::RETMSG, 0)) message = QString::fromStdString(std::string(*m)).trimmed();
        if (errorText) *errorText = ServiceErrorText(message, TGloble::TuxErrorText(), service);
        atmi::tpabort(0);
        atmi::tpterm();
    }
    if (request) atmi::tpfree(request);
    if (reply) atmi::tpfree(reply);
    return ok;
}

}  // namespace refundorders
