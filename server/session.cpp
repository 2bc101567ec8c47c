#include "session.h"

#include "atmi/atmi.h"
#include "fml/fields.h"
#include "log.h"
#include "wire/io.h"

#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace server {

namespace {

constexpr auto kReplyWriteTimeout = std::chrono::seconds(60);

void finishReply(fml::Buffer& reply, const ServiceOutcome& o) {
    if (reply.occurrences(fml::RETCODE) == 0) reply.addUnbounded(fml::RETCODE, o.ok ? "0" : "-1");
    if (reply.occurrences(fml::RETMSG) == 0) reply.addUnbounded(fml::RETMSG, o.message);
}

std::string formatMs(double ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", ms);
    return buf;
}

}  // namespace

Session::Session(int fd, int id, const Store& store, const ServiceRegistry& registry)
    : fd_(fd), id_(id), store_(store), registry_(registry) {}

Session::~Session() {
    if (fd_ >= 0) ::close(fd_);
}

void Session::stop() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
}

Db* Session::connection(std::unique_ptr<Db>& slot, std::string& error) {
    if (!slot) slot = store_.connect(error);
    return slot.get();
}

bool Session::send(const wire::Reply& rep) {
    const std::string frame = replyFields_ ? wire::encodeReply(rep, *replyFields_) : wire::encodeReply(rep);
    replyFields_.reset();
    return wire::writeAll(fd_, frame, Clock::now() + kReplyWriteTimeout) == wire::IoStatus::Ok;
}

void Session::rollbackTx(const char* why) {
    if (txDb_) txDb_->exec("ROLLBACK;");
    log(LogLevel::Info, "session " + std::to_string(id_) + " transaction rolled back: " + why);
    rollbackOnly_ = false;
}

void Session::run() {
    log(LogLevel::Debug, "session " + std::to_string(id_) + " connected");
    std::string frame;
    while (!stopping_) {
        const auto deadline = tx_ == Tx::Active ? txDeadline_ : Clock::now() + std::chrono::hours(24 * 365);
        const wire::IoStatus s = reader_.read(fd_, frame, deadline);
        if (s == wire::IoStatus::Timeout) {
            if (tx_ == Tx::Active) {
                rollbackTx("timeout");
                tx_ = Tx::TimedOut;
            }
            continue;
        }
        if (s != wire::IoStatus::Ok) {
            if (s != wire::IoStatus::Closed)
                log(LogLevel::Warn, "session " + std::to_string(id_) + ": " + wire::ioStatusText(s));
            break;
        }
        wire::Request req;
        if (!wire::decodeRequest(frame, req)) {
            log(LogLevel::Warn, "session " + std::to_string(id_) + ": malformed frame, closing");
            break;
        }
        wire::Reply rep;
        const bool keep = handle(req, rep);
        if (!send(rep) || !keep) break;
    }
    if (tx_ == Tx::Active) rollbackTx(stopping_ ? "server stopping" : "client gone");
    tx_ = Tx::None;
    ::shutdown(fd_, SHUT_RDWR);  // the peer sees the end now, not when the session is reaped
    log(LogLevel::Debug, "session " + std::to_string(id_) + " closed");
}

bool Session::handle(const wire::Request& req, wire::Reply& rep) {
    if (req.op == wire::Op::Init) {
        if (req.version != wire::kProtocolVersion) {
            rep.error = atmi::TPERELEASE;
            rep.detail = "protocol version " + std::to_string(req.version) + " not supported";
            return false;
        }
        joined_ = true;
        return true;
    }
    if (!joined_) {
        rep.error = atmi::TPEPROTO;
        rep.detail = "client has not joined the application";
        return false;
    }
    switch (req.op) {
    case wire::Op::Call: handleCall(req, rep); return true;
    case wire::Op::Begin: handleBegin(req, rep); return true;
    case wire::Op::Commit: handleCommit(rep); return true;
    case wire::Op::Abort: handleAbort(rep); return true;
    case wire::Op::Term: return false;
    default: rep.error = atmi::TPEPROTO; return false;
    }
}

void Session::handleCall(const wire::Request& req, wire::Reply& rep) {
    const auto started = Clock::now();
    const ServiceInfo* svc = registry_.find(req.service);
    if (!svc) {
        rep.error = atmi::TPENOENT;
        rep.detail = "service " + req.service + " is not advertised";
        log(LogLevel::Info, "session " + std::to_string(id_) + " call " + req.service + " -> no such service");
        return;
    }
    fml::Buffer request(0);
    if (!request.decode(req.body)) {
        rep.error = atmi::TPEITYPE;
        rep.detail = "malformed field buffer";
        return;
    }
    const bool notran = (req.flags & atmi::TPNOTRAN) != 0;
    if (!notran && tx_ == Tx::TimedOut) {
        tx_ = Tx::None;
        rep.error = atmi::TPETIME;
        rep.detail = "transaction timed out";
        return;
    }
    const bool joins = !notran && tx_ == Tx::Active;
    std::string error;
    Db* db = joins ? txDb_.get() : connection(autoDb_, error);
    if (!db) {
        rep.error = atmi::TPESYSTEM;
        rep.detail = error;
        return;
    }
    fml::Buffer reply(0);
    ServiceOutcome outcome;
    const bool writes = !svc->writes || svc->writes(request);
    if (!db->exec(joins ? "SAVEPOINT svc;" : (writes ? "BEGIN IMMEDIATE;" : "BEGIN;"), &error)) {
        rep.error = atmi::TPESYSTEM;
        rep.detail = "cannot start the service's work: " + error;
        return;
    }
    ServiceContext ctx{db->handle(), request, reply, joins, id_, [this](fml::Buffer&& part) {
                           return wire::writeAll(fd_, wire::encodeReplyPart(part), Clock::now() + kReplyWriteTimeout) ==
                                  wire::IoStatus::Ok;
                       }};
    try {
        outcome = svc->handler(ctx);
    } catch (const std::exception& e) {
        outcome = ServiceOutcome::failure(std::string("service error: ") + e.what());
    }
    if (joins) {
        if (!outcome.ok) {
            db->exec("ROLLBACK TO svc; RELEASE svc;");
            rollbackOnly_ = true;
        } else {
            db->exec("RELEASE svc;");
        }
        if (Clock::now() > txDeadline_) {
            rollbackTx("timeout during a call");
            tx_ = Tx::None;
            rep.error = atmi::TPETIME;
            rep.detail = "transaction timed out";
            return;
        }
    } else if (outcome.ok) {
        if (!db->exec("COMMIT;", &error)) {
            db->exec("ROLLBACK;");
            outcome = ServiceOutcome::failure("commit failed: " + error);
        }
    } else {
        db->exec("ROLLBACK;");
    }
    if (!outcome.ok) {
        reply.clear();
        rep.error = atmi::TPESVCFAIL;
        rep.detail = outcome.message;
    }
    finishReply(reply, outcome);
    replyFields_ = std::move(reply);
    if (logLevel() >= LogLevel::Info) {
        const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count() / 1000.0;
        log(LogLevel::Info, "session " + std::to_string(id_) + " call " + req.service + (joins ? " [tx]" : "") +
                                (outcome.ok ? " ok" : " FAILED: " + outcome.message) + " " + formatMs(ms) + " ms");
    }
}

void Session::handleBegin(const wire::Request& req, wire::Reply& rep) {
    if (tx_ == Tx::Active) {
        rep.error = atmi::TPEPROTO;
        rep.detail = "a transaction is already open";
        return;
    }
    std::string error;
    Db* db = connection(txDb_, error);
    if (!db || !db->exec("BEGIN IMMEDIATE;", &error)) {
        rep.error = atmi::TPESYSTEM;
        rep.detail = "cannot begin: " + error;
        return;
    }
    tx_ = Tx::Active;
    rollbackOnly_ = false;
    txDeadline_ = Clock::now() + std::chrono::seconds(req.timeout == 0 ? 30 : req.timeout);
    log(LogLevel::Debug, "session " + std::to_string(id_) + " begin " + std::to_string(req.timeout) + " s");
}

void Session::handleCommit(wire::Reply& rep) {
    if (tx_ == Tx::TimedOut) {
        tx_ = Tx::None;
        rep.error = atmi::TPETIME;
        rep.detail = "transaction timed out and was rolled back";
        return;
    }
    if (tx_ != Tx::Active) {
        rep.error = atmi::TPEPROTO;
        rep.detail = "no transaction is open";
        return;
    }
    tx_ = Tx::None;
    if (Clock::now() > txDeadline_) {
        rollbackTx("timeout at commit");
        rep.error = atmi::TPETIME;
        rep.detail = "transaction timed out and was rolled back";
        return;
    }
    if (rollbackOnly_) {
        rollbackTx("a service failed inside it");
        rep.error = atmi::TPEABORT;
        rep.detail = "a service failed inside the transaction; it was rolled back";
        return;
    }
    std::string error;
    if (!txDb_->exec("COMMIT;", &error)) {
        rollbackTx("commit failed");
        rep.error = atmi::TPEABORT;
        rep.detail = "commit failed: " + error;
        return;
    }
    log(LogLevel::Info, "session " + std::to_string(id_) + " commit");
}

void Session::handleAbort(wire::Reply& rep) {
    if (tx_ == Tx::Active) {
        rollbackTx("aborted by client");
    } else if (tx_ != Tx::TimedOut) {
        rep.error = atmi::TPEPROTO;
        rep.detail = "no transaction is open";
    }
    tx_ = Tx::None;
}

}  // namespace server
