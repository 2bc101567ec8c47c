/*
 * Sends one ATMI call per number over a single attachment and records an outcome for each number
 * in input order. The results start as NotRun; each call then marks its number Done or Failed. A
 * service failure lets the loop continue, while any other failure stops it and gives the remaining
 * numbers a "not processed" text.
 */
#include "numberbatch.h"

#include "atmi/atmi.h"
#include "fml/fields.h"
#include "gateway/calllog.h"
#include "gateway/tuxcalls.h"

#include <memory>

namespace screens {

namespace {

// Deleter that releases ATMI buffers with tpfree and skips null pointers.
struct FreeBuffer {
    void operator()(fml::Buffer* b) const {
        if (b) atmi::tpfree(b);
    }
};
using BufferPtr = std::unique_ptr<fml::Buffer, FreeBuffer>;

}  // namespace

std::vector<NumberResult> RunNumberBatch(const QString& address, const QString& service, const QStringList& numbers,
                                         const std::function<QStringList(const QString&)>& fieldsOf,
                                         const std::function<void(int, int)>& progress) {
    std::vector<NumberResult> results;
    results.reserve(numbers.size());
    // The results always keep numbers.size() entries in input order, even when the attach fails.
    for (const QString& n : numbers) results.push_back({n, NumberResult::NotRun, {}});

    // Terminating first drops any earlier attachment. If the attach fails, every number stays
    // NotRun with the same text.
    atmi::tpterm();
    if (!TGloble::TuxAttach(address)) {
        const QString why = QStringLiteral("连接服务失败 ") + TGloble::TuxErrorText();
        for (NumberResult& r : results) r.text = why;
        atmi::tpterm();
        return results;
    }
    const QByteArray name = service.trimmed().toLatin1();
    for (int i = 0; i < static_cast<int>(results.size()); ++i) {
        NumberResult& r = results[i];
        BufferPtr request(atmi::tpalloc("FML32", nullptr, 4096));
        // The reply buffer stays a raw pointer during the call because tpcall takes its address
        // and may replace the buffer. It is wrapped in reply only afterwards.
        fml::Buffer* raw = atmi::tpalloc("FML32", nullptr, 1024);
        // A failed allocation or a failed add leaves ok false, so no call is made. That case is
        // handled like a broken connection.
        bool ok = request && raw;
        const QStringList fields = fieldsOf(r.number);
        for (int f = 0; ok && f < fields.size(); ++f)
            ok = request->add(fml::FIELD(f + 1), fields[f].trimmed().toStdString());
        long length = 0;
        int rc = -1;
        if (ok) rc = atmi::tpcall(name.constData(), request.get(), 0, &raw, &length, 0);
        BufferPtr reply(raw);
        if (ok && rc != -1) {
            r.outcome = NumberResult::Done;
        } else {
            QString message;
            if (reply)
                if (auto m = reply->get(fml::RETMSG, 0)) message = QString::fromStdString(std::string(*m)).trimmed();
            // Only an attempted call that fails with TPESVCFAIL counts as a refusal that lets the
            // batch go on.
            const bool refused = ok && atmi::gettperrno() == atmi::TPESVCFAIL;
            r.outcome = NumberResult::Failed;
            r.text = TGloble::CallFailureText(service, message, ok ? TGloble::TuxErrorText() : QString());
            if (!refused) {
                // The connection is gone: what follows was not sent.
                for (int j = i + 1; j < static_cast<int>(results.size()); ++j)
                    results[j].text = QStringLiteral("与服务的连接中断，没有处理");
                // Before breaking, progress is reported as total of total.
                if (progress) progress(static_cast<int>(results.size()), static_cast<int>(results.size()));
                break;
            }
        }
        if (progress) progress(i + 1, static_cast<int>(results.size()));
    }
    atmi::tpterm();
    return results;
}

// A NotRun result shows its text behind "未处理：", which is empty unless the attach or connection
// failed.
QString ResultText(const NumberResult& r) {
    switch (r.outcome) {
    case NumberResult::Done:
        return QStringLiteral("成功");
    case NumberResult::Failed:
        return QStringLiteral("失败：") + r.text;
    case NumberResult::NotRun:
        break;
    }
    return QStringLiteral("未处理：") + r.text;
}

}  // namespace screens
