/*
 * Carries out the gateway's all-or-nothing writes on top of the process-wide atmi client. The
 * queued-field path keeps a process-wide list of (n, value) records. callQueued packs that list
 * into a fresh request buffer, sends it with tpcall and empties the list on every exit; it
 * connects, begins, commits or aborts according to the transaction mode. The direct call kit
 * instead keeps one process-wide request/reply pair that a screen allocates, fills and calls
 * through in separate steps, in this order: attach and begin, allocate, add fields, call, read the
 * reply, free, commit. Failures end the connection and are shown through ui::dialogs().
 */
#include "tuxcalls.h"

#include "atmi/atmi.h"
#include "calllog.h"
#include "fml/fields.h"
#include "ui/dialogs.h"

#include <memory>

namespace TGloble {

namespace {

const QString kSystemTitle = QStringLiteral("系统提示");

// Function-local static, so the list is built on first use and shared by every caller in the
// process: PutField appends to it, callQueued reads it and Drain empties it.
std::vector<TFielddata>& queue() {
    static std::vector<TFielddata> q;
    return q;
}

// Owns the two buffers of one queued call; both are deleted when callQueued returns, on success or
// failure.
struct BufferPair {
    std::unique_ptr<fml::Buffer> request;
    std::unique_ptr<fml::Buffer> reply;
};

// Maps the message kind to its success text; mkSilentFailure and any other value give an empty
// string, so showSuccess shows nothing.
QString successText(int kind) {
    switch (kind) {
    case mkModified: return QStringLiteral("修改数据成功！");
    case mkAdded: return QStringLiteral("新增数据成功！");
    case mkDeleted: return QStringLiteral("删除数据成功！");
    default: return {};
    }
}

void showSuccess(QWidget* owner, int kind) {
    const QString text = successText(kind);
    if (!text.isEmpty()) ui::dialogs().message(owner, kSystemTitle, text, ui::Icon::Information);
}

// Shows the stage text from LookupErrorDesc, followed by the optional suffix, as an error box.
void showStage(QWidget* owner, int stage, const QString& suffix = {}) {
    ui::dialogs().message(owner, kSystemTitle, LookupErrorDesc(stage) + suffix, ui::Icon::Error);
}

// Builds WSNADDR=//address and sets it for the process, where tpinit reads it when it opens the
// connection. True when tuxputenv returns 0.
bool putAddress(const QString& address) {
    const QByteArray env = (QStringLiteral("WSNADDR=//") + address).toUtf8();
    return atmi::tuxputenv(env.constData()) == 0;
}

// The trimmed first RETMSG occurrence of the reply, or empty when there is no reply or no such
// field.
QString replyMessage(const fml::Buffer* reply) {
    std::string msg;
    if (!reply || fml::Fget32(reply, fml::RETMSG, 0, msg) != 1) return {};
    return QString::fromStdString(msg).trimmed();
}

std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), std::size_t(b.size()));
}

// The shared body of the two queued-field calls. inTrans: the call belongs to a transaction
// of the given mode.
bool callQueued(const QString& address, QWidget* owner, const QString& service, int timeoutSeconds,
                long bufferSize, bool inTrans, int mode, int messageKind) {
    // The list is emptied whatever happens.
    struct Drain {
        // Runs at every return below, so the list is empty after the call whatever the outcome.
        ~Drain() { ClearFields(); }
    } drain;
    // A name over 11 characters only draws a warning; the call still goes ahead.
    if (service.size() > 11)
        ui::dialogs().message(owner, kSystemTitle, QStringLiteral("Service名称过长！"), ui::Icon::Warning);

    // Modes 2 and 3 join a transaction left open by an earlier mode 1 call, which shows as
    // tpgetlev() == 1. txOpen tells endConnection whether there is a transaction to abort.
    bool txOpen = inTrans && (mode == tmCall || mode == tmCallCommit) && atmi::tpgetlev() == 1;
    auto endConnection = [&] {
        if (txOpen) atmi::tpabort(0);
        txOpen = false;
        atmi::tpterm();
    };
    if (inTrans && !txOpen && (mode == tmCall || mode == tmCallCommit)) {
        // No transaction left by an earlier call: the call would commit on its own and the
        // caller would be told it failed. Refuse it before anything is written.
        showStage(owner, 6);
        return false;
    }
    // Modes 0 and 1, and every call outside a transaction, open a fresh connection. tpterm comes
    // first because tpinit returns 1 at once on an open client and would keep the old address.
    // Example: mode 1 puts the address, connects, begins a transaction of timeoutSeconds and sets
    // txOpen; a later mode 2 or 3 call skips this block and reuses that connection.
    if (!inTrans || mode == tmBeginCallCommit || mode == tmBeginCall) {
        atmi::tpterm();
        if (!putAddress(address)) {
            endConnection();
            showStage(owner, 1);
            return false;
        }
        if (atmi::tpinit(nullptr) != 1) {
            endConnection();
            showStage(owner, 2);
            return false;
        }
        if (inTrans) {
            if (atmi::tpbegin(static_cast<unsigned long>(timeoutSeconds), 0) == -1) {
                endConnection();
                showStage(owner, 6);
                return false;
            }
            txOpen = true;
        }
    }
    BufferPair b;
    b.request.reset(atmi::tpalloc("FML32", nullptr, bufferSize));
    if (!b.request) {
        endConnection();
        showStage(owner, 3);
        return false;
    }
    b.reply.reset(atmi::tpalloc("FML32", nullptr, bufferSize));
    if (!b.reply) {
        endConnection();
        showStage(owner, 4);
        return false;
    }
    // Each queued record becomes one occurrence of the field FIELD(0) offset by n, in queued
    // order; two records with the same n add two occurrences of that field.
    for (const TFielddata& f : queue()) {
        if (fml::Fadd32(b.request.get(), fml::FIELD(0) + static_cast<fml::FLDID32>(f.n), utf8(f.value)) != 1) {
            endConnection();
            ui::dialogs().message(owner, kSystemTitle,
                                  QStringLiteral("无法传递FIELD") + QString::number(f.n) + QStringLiteral("参数！"),
                                  ui::Icon::Error);
            return false;
        }
    }
    // tpcall decodes the reply into *out in place and sets len to its used size.
    fml::Buffer* out = b.reply.get();
    long len = bufferSize;
    const QByteArray svc = service.toUtf8();
    if (atmi::tpcall(svc.constData(), b.request.get(), 0, &out, &len, 0) == -1) {
        // Both texts are read before endConnection, whose tpabort and tpterm set the process error
        // number when they fail.
        const QString transport = TuxErrorText();
        const QString message = replyMessage(out);
        endConnection();
        // Outside a transaction mkSilentFailure suppresses the box; inside one every failure is
        // shown.
        if (inTrans || messageKind != mkSilentFailure)
            ui::dialogs().message(owner, QStringLiteral("提示"), CallFailureText(service, message, transport),
                                  ui::Icon::Information);
        return false;
    }
    // Modes 1 and 2 leave the transaction and the connection open for the next call and show no
    // success text.
    if (inTrans && (mode == tmBeginCall || mode == tmCall)) return true;
    // Modes 0 and 3 commit here. On success the connection ends and the success text for
    // messageKind follows, as it does after a call outside a transaction.
    if (inTrans) {
        if (atmi::tpcommit(0) == -1) {
            txOpen = true;  // whatever is left of it goes
            showStage(owner, 8, QStringLiteral("\r"));
            endConnection();
            return false;
        }
        txOpen = false;
        atmi::tpterm();
    }
    showSuccess(owner, messageKind);
    return true;
}

// ---- direct call kit state ----
struct Kit {
    // The kit's process-wide state: the buffers filled by TuxAddField and read through TuxReply,
    // and length, the reply size passed to tpcall, which is 0 while no buffers are held.
    std::unique_ptr<fml::Buffer> request;
    std::unique_ptr<fml::Buffer> reply;
    long length = 0;
};

Kit& kit() {
    static Kit k;
    return k;
}

// Replaces any earlier pair with two new buffers of size bytes. If either allocation fails, both
// are released and the connection ends, with an abort first when transactional.
bool allocBuffers(long size, bool transactional) {
    Kit& k = kit();
    k.request.reset(atmi::tpalloc("FML32", nullptr, size));
    k.reply.reset(atmi::tpalloc("FML32", nullptr, size));
    if (!k.request || !k.reply) {
        TuxFreeBuffers();
        if (transactional) atmi::tpabort(0);
        atmi::tpterm();
        return false;
    }
    k.length = size;
    return true;
}

// Shared body of TuxCall and TuxCallNoTran; the message box is parented to window when given, else
// to owner.
bool call(const QString& service, const QString& prefix, QWidget* owner, QWidget* window, bool transactional) {
    Kit& k = kit();
    QWidget* parent = window ? window : owner;
    const QString name = service.trimmed();
    // A call without buffers, such as one after TuxFreeBuffers or a failed allocation, ends the
    // connection and reports the TPEINVAL text.
    if (!k.request || !k.reply) {
        if (transactional) atmi::tpabort(0);
        atmi::tpterm();
        ui::dialogs().message(parent, QStringLiteral("提示信息"),
                              TuxCallFailureText(name, prefix, {}, TuxErrorText(atmi::TPEINVAL)), ui::Icon::Warning);
        return false;
    }
    fml::Buffer* out = k.reply.get();
    long len = k.length;
    const QByteArray svc = name.toUtf8();
    if (atmi::tpcall(svc.constData(), k.request.get(), 0, &out, &len, 0) == -1) {
        // Captured ahead of tpabort and tpterm, which set their own error number when they fail.
        const QString transport = TuxErrorText();
        const QString message = replyMessage(out);
        if (transactional) atmi::tpabort(0);
        atmi::tpterm();
        ui::dialogs().message(parent, QStringLiteral("提示信息"), TuxCallFailureText(name, prefix, message, transport),
                              ui::Icon::Warning);
        TuxFreeBuffers();
        return false;
    }
    // On success the buffers stay allocated so the screen can read the reply; the connection and
    // any transaction also stay open.
    return true;
}

}  // namespace

// The value is trimmed when queued, not when sent.
void PutField(int n, const QString& value) { queue().push_back(TFielddata{n, value.trimmed()}); }
void ClearFields() { queue().clear(); }
const std::vector<TFielddata>& QueuedFields() { return queue(); }

// Example: a blank reply message and transport text T give the service line, a carriage return and
// the error line with T; when T is empty too, the fixed text names the service in brackets.
QString CallFailureText(const QString& service, const QString& replyMessage, const QString& transportText) {
    if (!replyMessage.trimmed().isEmpty()) return replyMessage.trimmed();
    if (!transportText.isEmpty())
        return QStringLiteral("服务:") + service + QStringLiteral("\r") + QStringLiteral("错误信息：") + transportText;
    return QStringLiteral("服务:[") + service + QStringLiteral("]发生异常，请与系统管理员联系！");
}

bool CallNamedService(const QString& address, QWidget* owner, const QString& service, long bufferSize,
                      int messageKind) {
    // Outside a transaction the timeout and mode are never read, so 0 is passed for both.
    return callQueued(address, owner, service, 0, bufferSize, false, 0, messageKind);
}

bool CallNamedServiceInTrans(const QString& address, QWidget* owner, const QString& service, int timeoutSeconds,
                             long bufferSize, int mode, int messageKind) {
    return callQueued(address, owner, service, timeoutSeconds, bufferSize, true, mode, messageKind);
}

// True only when the address is set and tpinit succeeds; an already open client counts as success
// and keeps its current address.
bool TuxAttach(const QString& address) { return putAddress(address) && atmi::tpinit(nullptr) == 1; }

namespace {

// A failed begin ends the connection, so a false result leaves nothing open.
bool attachBegin(const QString& address, unsigned long timeoutSeconds) {
    if (!TuxAttach(address)) return false;
    if (atmi::tpbegin(timeoutSeconds, 0) == -1) {
        atmi::tpterm();
        return false;
    }
    return true;
}

}  // namespace

bool TuxAttachBegin(const QString& address) { return attachBegin(address, 45); }
bool TuxAttachBegin30(const QString& address) { return attachBegin(address, 30); }

bool TuxAllocBuffers(long size) { return allocBuffers(size, true); }
bool TuxAllocBuffersNoTran(long size) { return allocBuffers(size, false); }

// False when no request buffer is allocated or the field cannot be added.
bool TuxAddField(fml::FLDID32 id, const QString& value) {
    Kit& k = kit();
    return k.request && fml::Fadd32(k.request.get(), id, utf8(value)) == 1;
}

bool TuxCall(const QString& service, const QString& prefix, QWidget* owner, QWidget* window) {
    return call(service, prefix, owner, window, true);
}

bool TuxCallNoTran(const QString& service, const QString& prefix, QWidget* owner, QWidget* window) {
    return call(service, prefix, owner, window, false);
}

// Example: prefix P, service S, no reply message and transport text T give P\r\nT\r\nS. With a
// reply message M the result is PM\r\n\r\nS.
QString TuxCallFailureText(const QString& service, const QString& prefix, const QString& replyMessage,
                           const QString& transportText) {
    if (!replyMessage.isEmpty())
        return prefix + replyMessage + QStringLiteral("\r\n") + QStringLiteral("\r\n") + service;
    return prefix + QStringLiteral("\r\n") + transportText + QStringLiteral("\r\n") + service;
}

fml::Buffer* TuxReply() { return kit().reply.get(); }

// Gives empty both when the kit holds no reply and when the field has no such occurrence, so an
// empty value and an absent field look alike.
QString TuxReplyField(fml::FLDID32 id, int occurrence) {
    std::string v;
    if (!kit().reply || fml::Fget32(kit().reply.get(), id, occurrence, v) != 1) return {};
    return QString::fromStdString(v);
}

// Also resets length, the reply size that call passes to tpcall.
void TuxFreeBuffers() {
    kit().request.reset();
    kit().reply.reset();
    kit().length = 0;
}

// Commits the transaction begun through TuxAttachBegin; either way the connection ends, after an
// abort when the commit fails.
bool TuxCommit() {
    if (atmi::tpcommit(0) == -1) {
        atmi::tpabort(0);
        atmi::tpterm();
        return false;
    }
    atmi::tpterm();
    return true;
}

}  // namespace TGloble
