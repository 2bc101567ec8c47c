/*
 * Sends one MBM_04_0029 request through ATMI: it reconnects to the configured TBMAddr, copies each
 * field into an FML32 buffer, calls the service inside a 30-second transaction and commits. The
 * paths shown end by calling tpterm. Failures after tpbegin abort the transaction, and each
 * failure carries a text for the screen.
 */
#include "directcall.h"

#include "atmi/atmi.h"
#include "fml/fields.h"
#include "fml/fml32.h"
#include "gateway/calllog.h"
#include "gateway/context.h"

#include <memory>

namespace refunds {

ChargeCallResult CallChargeService(const Fields& fields) {
    ChargeCallResult out;
    // Sets the result kind and text on out and returns it, so each failure exits in a single
    // statement.
    auto fail = [&](ChargeCallResult::Result r, const QString& text) {
        out.result = r;
        out.text = text;
        return out;
    };
    // Drops any earlier connection before WSNADDR is set, so that tpinit connects to TBMAddr.
    atmi::tpterm();
    const QByteArray env = (QStringLiteral("WSNADDR=//") + TGloble::addresses().TBMAddr).toUtf8();
    if (atmi::tuxputenv(env.constData()) != 0 || atmi::tpinit(nullptr) != 1)
        return fail(ChargeCallResult::CallFailed, TGloble::TuxErrorText());
    std::unique_ptr<fml::Buffer> request(atmi::tpalloc("FML32", nullptr, 16384));
    std::unique_ptr<fml::Buffer> reply(atmi::tpalloc("FML32", nullptr, 1024));
    if (!request || !reply) {
        atmi::tpterm();
        return fail(ChargeCallResult::CallFailed, QString());
    }
    for (const auto& [n, value] : fields) {
        const QByteArray v = value.toUtf8();
        // Repeated field numbers, such as 25 to 31 for each line, are added as successive
        // occurrences in list order.
        fml::Fadd32(request.get(), fml::FIELD(n), std::string(v.constData(), std::size_t(v.size())));
    }
    if (atmi::tpbegin(30, 0) == -1) {
        const QString text = TGloble::TuxErrorText();
        atmi::tpterm();
        return fail(ChargeCallResult::CallFailed, text);
    }
    fml::Buffer* answer = reply.get();
    // answer and length are passed by address because tpcall hands back the reply through them.
    long length = 1024;
    if (atmi::tpcall("MBM_04_0029", request.get(), 0, &answer, &length, 0) == -1) {
        const QString transport = TGloble::TuxErrorText();
        std::string message;
        // On a failed call the server's RETMSG is preferred; the transport error text is used only
        // when RETMSG is missing or blank.
        if (answer) fml::Fget32(answer, fml::RETMSG, 0, message);
        atmi::tpabort(0);
        atmi::tpterm();
        const QString text = QString::fromStdString(message).trimmed();
        return fail(ChargeCallResult::CallFailed, text.isEmpty() ? transport : text);
    }
    std::string f1, f2;
    if (fml::Fget32(answer, fml::FIELD(1), 0, f1) != 1 || fml::Fget32(answer, fml::FIELD(2), 0, f2) != 1) {
        atmi::tpabort(0);
        atmi::tpterm();
        return fail(ChargeCallResult::ReplyIncomplete, QStringLiteral("获取数据失败"));
    }
    // The reply fields are cut to 10 and 60 characters before the commit. If the commit then
    // fails, they stay set in out, but result reports CommitFailed.
    out.field1 = QString::fromStdString(f1).left(10);
    out.field2 = QString::fromStdString(f2).left(60);
    if (atmi::tpcommit(0) == -1) {
        atmi::tpabort(0);
        atmi::tpterm();
        return fail(ChargeCallResult::CommitFailed, QStringLiteral("保存数据失败"));
    }
    atmi::tpterm();
    return out;
}

}  // namespace refunds
