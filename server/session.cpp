/*
 * Serves one client connection: run reads size-limited request frames under a deadline, handle
 * dispatches join, call, begin, commit, abort and term, and send writes each reply. Every
 * operation but join is refused until the client has joined. handleCall runs a registered service
 * either in its own BEGIN or, inside an open transaction, under the savepoint svc, and then
 * commits, rolls back or marks the transaction rollback-only. On SQLite, writers go one at a time
 * through the shared write gate, which a transaction holds from begin until it commits or rolls
 * back. While a service runs, inService_, serviceDeadline_ and the interrupt and schema flags are
 * shared with the SQLite progress and authorizer callbacks, and on PostgreSQL with a
 * ClientGoneWatch thread and statement_timeout.
 */
#include "session.h"

#include "atmi/atmi.h"
#include "fml/fields.h"
#include "log.h"
#include "wire/io.h"

#include <libpq-fe.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unistd.h>

namespace server {

namespace {

using namespace std::chrono_literals;

// Upper bound for writing one reply; writeDeadline can shorten it while a transaction is open.
constexpr auto kReplyWriteTimeout = std::chrono::seconds(60);
// Replaces a failed service's message when the authorizer denied a schema change. It is also
// compared in handleCall, so the DDL log fires even if the service set this text itself.
constexpr const char* kSchemaRefused =
    "ORA-01031: insufficient privileges: CREATE, DROP and ALTER need a user with the administrator role";

// Adds RETCODE ("0" or "-1") and RETMSG only when the service put none, so a service's own return
// code and message win.
void finishReply(fml::Buffer& reply, const ServiceOutcome& o) {
    if (reply.occurrences(fml::RETCODE) == 0) reply.addUnbounded(fml::RETCODE, o.ok ? "0" : "-1");
    if (reply.occurrences(fml::RETMSG) == 0) reply.addUnbounded(fml::RETMSG, o.message);
}

// Three decimals, for example 12.5 ms gives "12.500".
std::string formatMs(double ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", ms);
    return buf;
}

// One decimal with the unit, for example 1500 ms gives "1.5 s".
std::string formatSeconds(std::chrono::steady_clock::duration d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", std::chrono::duration<double>(d).count());
    return buf;
}

// The SQL text a request carries, for the log.
std::string requestSql(const fml::Buffer& b) {
    // The first occurrence of SQLEXEC wins, then SQLTEXT, then FIELD1. The result is empty when
    // none is present.
    for (fml::FLDID32 id : {fml::SQLEXEC, fml::SQLTEXT, fml::FIELD(1)})
        if (const auto v = b.get(id, 0)) return std::string(*v);
    return {};
}

// On PostgreSQL a statement runs in the database server, where no progress handler of ours
// sees it: while a service runs, a watcher looks at the client every 100 ms and, once the
// client is gone, cancels the statement running on the connection.
class ClientGoneWatch {
public:
    // When PQgetCancel gives no cancel object, no thread starts and finish returns false.
    template <class Gone>
    ClientGoneWatch(pg_conn* pg, Gone gone) : cancel_(PQgetCancel(pg)) {
        if (!cancel_) return;
        thread_ = std::jthread([this, gone](std::stop_token stop) {
            // These locals serve only as an interruptible 100 ms sleep. The predicate is always
            // false, so a wait ends only on timeout or on a stop request.
            std::mutex m;
            std::condition_variable_any wake;
            std::unique_lock lock(m);
            for (;;) {
                wake.wait_for(lock, stop, 100ms, [] { return false; });
                if (stop.stop_requested()) return;
                if (gone()) {
                    char error[256];
                    // The cancel's error text is not used. After one cancel the thread ends, and
                    // finish reports the cancel through cancelled_.
                    PQcancel(cancel_, error, sizeof error);
                    cancelled_ = true;
                    return;
                }
            }
        });
    }
    // The thread is joined before cancel_ is freed, because the thread uses cancel_ until it ends.
    ~ClientGoneWatch() {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
        if (cancel_) PQfreeCancel(cancel_);
    }
    ClientGoneWatch(const ClientGoneWatch&) = delete;
    ClientGoneWatch& operator=(const ClientGoneWatch&) = delete;
    // Ends the watch; true when it cancelled the statement because the client was gone.
    bool finish() {
        // Joining first makes cancelled_ final. The destructor then finds the thread not joinable
        // and only frees cancel_.
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
        return cancelled_;
    }

private:
    // Owned by the watch and freed in the destructor. It is null when PQgetCancel failed.
    PGcancel* cancel_;
    // Atomic because the watcher thread writes it and finish reads it.
    std::atomic<bool> cancelled_{false};
    std::jthread thread_;
};

}  // namespace

// The session takes the socket and closes it in its destructor.
Session::Session(int fd, int id, std::string peer, const SessionShared& shared)
    : fd_(fd), id_(id), peer_(std::move(peer)), shared_(shared) {}

// Gives the write gate back if it is still held, so a session that is torn down cannot leave other
// writers waiting.
Session::~Session() {
    releaseWriteLock();
    if (fd_ >= 0) ::close(fd_);
}

// Shutting the socket down wakes the blocking read in run, which then sees stopping_ and leaves
// its loop.
void Session::stop() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
}

std::string Session::tag() const { return "session " + std::to_string(id_); }

// Connects lazily and reconnects when PostgreSQL reports the connection lost. On failure it
// returns null with error filled in. Only SQLite handles get the callbacks (every 1000
// virtual-machine steps for progress); PostgreSQL relies on statement_timeout and ClientGoneWatch
// instead.
Db* Session::connection(std::unique_ptr<Db>& slot, std::string& error) {
    if (slot && slot->lost()) slot.reset();  // connects afresh after PostgreSQL lost it
    if (!slot) {
        slot = shared_.store.connect(error);
        if (slot && slot->handle()) {
            // Statements are stopped at their deadline or when the client is gone, and the
            // schema is changed only by an administrator.
            sqlite3_progress_handler(slot->handle(), 1000, &Session::onProgress, this);
            sqlite3_set_authorizer(slot->handle(), &Session::onAuthorize, this);
        }
    }
    return slot.get();
}

// A nonzero return makes SQLite interrupt the statement. Outside a service it returns 0, so the
// session's own COMMIT or ROLLBACK is never cut off. The deadline is checked on every call, but
// the client is polled at most every 100 ms.
int Session::onProgress(void* p) {
    auto* s = static_cast<Session*>(p);
    if (!s->inService_) return 0;
    const auto now = Clock::now();
    if (now >= s->serviceDeadline_) {
        s->interrupted_ = Interrupt::Deadline;
        return 1;
    }
    if (now >= s->nextGoneCheck_) {
        s->nextGoneCheck_ = now + 100ms;
        if (s->clientGone()) {
            s->interrupted_ = Interrupt::ClientGone;
            return 1;
        }
    }
    return 0;
}

// Only the object name a is used. Outside a service everything is allowed, so the session's own
// statements pass.
int Session::onAuthorize(void* p, int action, const char* a, const char*, const char*, const char*) {
    auto* s = static_cast<Session*>(p);
    if (!s->inService_) return SQLITE_OK;
    switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
        // The dialect keeps sequences in a table it creates on first use (with the index of its
        // primary key), so drawing from a sequence is no schema change.
        if (a && (std::strcmp(a, "ora_sequence") == 0 || std::strncmp(a, "sqlite_autoindex_ora_sequence_", 30) == 0))
            return SQLITE_OK;
        // Any other table or index creation falls through to the administrator check below.
        [[fallthrough]];
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        // An administrator's change is allowed but flagged for the DDL log. Anyone else is denied
        // and flagged, so the failed call's message becomes kSchemaRefused.
        if (s->admin_) {
            s->schemaChanged_ = true;
            return SQLITE_OK;
        }
        s->schemaRefused_ = true;
        return SQLITE_DENY;
    default: return SQLITE_OK;
    }
}

bool Session::clientGone() const {
    // A zero timeout keeps this from blocking. Readable data alone does not count as gone; only a
    // hang-up, an error or the peer closing its write side does.
    pollfd p{fd_, POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Inside a transaction the reply may not outlive the transaction's deadline, but it always gets at
// least a second. For example, with the deadline 5 s away the limit is now+5s; once the deadline
// has passed it is now+1s.
Session::Clock::time_point Session::writeDeadline() const {
    const auto now = Clock::now();
    auto d = now + kReplyWriteTimeout;
    // A client that stops reading does not keep the write lock past its transaction's end.
    if (tx_ == Tx::Active) d = std::min(d, std::max(txDeadline_, now + 1s));
    return d;
}

bool Session::send(const wire::Reply& rep) {
    // The fields of the last call are used once and then dropped, so later replies such as begin
    // or commit carry none.
    const std::string frame = replyFields_ ? wire::encodeReply(rep, *replyFields_) : wire::encodeReply(rep);
    replyFields_.reset();
    return wire::writeAll(fd_, frame, writeDeadline()) == wire::IoStatus::Ok;
}

// Waits up to lockWait for the gate. On failure it fills rep: TPESYSTEM when the gate is closed
// because the server is stopping, otherwise TPETIME with the holder's details, for example "waited
// 5.0 s for the write lock, which session 3 has held for 12.4 s; try again".
bool Session::takeWriteLock(wire::Reply& rep, const char* what) {
    // PostgreSQL locks the rows a transaction writes: writers of different rows go on together.
    if (shared_.store.isPostgres()) return true;
    WriteGate::Holder held;
    const auto started = Clock::now();
    if (shared_.gate.acquire(id_, started + shared_.options.lockWait, held)) {
        holdsGate_ = true;
        return true;
    }
    const auto now = Clock::now();
    if (shared_.gate.closed()) {
        rep.error = atmi::TPESYSTEM;
        rep.detail = "the server is stopping";
        return false;
    }
    rep.error = atmi::TPETIME;
    rep.detail = "the database is busy: waited " + formatSeconds(now - started) + " for the write lock";
    // A holder session of 0 means the gate reported no holder, so its part of the message is left
    // out.
    if (held.session != 0)
        rep.detail += ", which session " + std::to_string(held.session) + " has held for " +
                      formatSeconds(now - held.since);
    rep.detail += "; try again";
    log(LogLevel::Info, tag() + " " + what + ": " + rep.detail);
    return false;
}

// holdsGate_ makes this a no-op on repeated calls, so the destructor, run and rollbackTx may all
// call it.
void Session::releaseWriteLock() {
    if (!holdsGate_) return;
    holdsGate_ = false;
    shared_.gate.release();
}

// tx_ is left unchanged; each caller sets the state that follows. txDb_ may be null after a
// timed-out transaction dropped its connection.
void Session::rollbackTx(const char* why) {
    if (txDb_) txDb_->exec("ROLLBACK;");
    releaseWriteLock();
    log(LogLevel::Info, tag() + " transaction rolled back: " + why);
    rollbackOnly_ = false;
}

void Session::run() {
    log(LogLevel::Debug, tag() + " connected from " + peer_);
    const ServerOptions& o = shared_.options;
    // The join deadline is fixed at connect time; sending unrelated frames does not extend it.
    const auto joinBy = Clock::now() + o.joinTimeout;
    auto lastRequest = Clock::now();
    std::string frame;
    while (!stopping_) {
        // Before joining, the join deadline applies; in an open transaction, its deadline;
        // otherwise idle time since the last request or reply.
        const auto deadline = !joined_ ? joinBy : tx_ == Tx::Active ? txDeadline_ : lastRequest + o.idleTimeout;
        const wire::IoStatus s = reader_.read(fd_, frame, deadline, false, o.maxRequestBytes);
        if (s == wire::IoStatus::Timeout) {
            if (!joined_) {
                log(LogLevel::Info, tag() + " from " + peer_ + " did not join within " +
                                        formatSeconds(o.joinTimeout) + "; closed");
                break;
            }
            // The transaction is rolled back but the connection stays open. tx_ TimedOut lets the
            // next commit or transactional call report TPETIME once.
            if (tx_ == Tx::Active) {
                rollbackTx("timeout");
                tx_ = Tx::TimedOut;
                txDb_.reset();  // a client that never comes back keeps no database connection
                continue;
            }
            log(LogLevel::Info, tag() + " idle for " + formatSeconds(Clock::now() - lastRequest) + "; closed");
            break;
        }
        if (s == wire::IoStatus::TooLarge) {
            wire::Reply rep;
            rep.error = atmi::TPELIMIT;
            rep.detail = "request of " + std::to_string(reader_.lastLength()) +
                         " bytes is larger than the server's limit of " + std::to_string(o.maxRequestBytes) + " bytes";
            log(LogLevel::Warn, tag() + " from " + peer_ + ": " + rep.detail + "; closing");
            send(rep);
            // Read what the client still sends for a moment, so that closing does not reset
            // the connection before the client has read the refusal.
            ::shutdown(fd_, SHUT_WR);
            char sink[65536];
            // The rest of the declared frame, at most, is drained. For example, lastLength 1000000
            // with 65540 bytes buffered leaves 1000004 - 65540 = 934464 bytes.
            std::uint64_t left = std::uint64_t(reader_.lastLength()) + 4 - reader_.buffered();
            const auto until = Clock::now() + 2s;
            while (left > 0 && Clock::now() < until) {
                pollfd p{fd_, POLLIN, 0};
                // 100 ms polls keep the 2 s limit checked. EINTR is retried rather than treated as
                // an error.
                if (::poll(&p, 1, 100) < 0 && errno != EINTR) break;
                if (!p.revents) continue;
                const ssize_t n = ::recv(fd_, sink, std::min<std::uint64_t>(sizeof sink, left), MSG_DONTWAIT);
                // End of stream or a real error stops the draining; EAGAIN and EINTR only try
                // again.
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
                if (n > 0) left -= std::uint64_t(n);
            }
            break;
        }
        if (s != wire::IoStatus::Ok) {
            // Closed is the ordinary end of a connection and is not logged as a warning.
            if (s != wire::IoStatus::Closed) log(LogLevel::Warn, tag() + ": " + wire::ioStatusText(s));
            break;
        }
        lastRequest = Clock::now();
        wire::Request req;
        std::string_view body;
        if (!wire::decodeRequest(frame, req, body)) {
            log(LogLevel::Warn, tag() + " from " + peer_ + ": malformed frame, closing");
            break;
        }
        wire::Reply rep;
        const bool keep = handle(req, body, rep);
        // The reply is sent even when the connection will close, so a refused client still learns
        // why.
        if (!send(rep) || !keep) break;
        // Counting idle time from the end of the reply keeps a long call from using up the idle
        // timeout.
        lastRequest = Clock::now();
    }
    // Cleans up however the loop ended: an open transaction is rolled back, and any gate still
    // held is released.
    if (tx_ == Tx::Active) rollbackTx(stopping_ ? "server stopping" : "client gone");
    tx_ = Tx::None;
    releaseWriteLock();
    ::shutdown(fd_, SHUT_RDWR);  // the peer sees the end now, not when the session is reaped
    log(LogLevel::Debug, tag() + " closed");
}

// Returns whether the connection stays open. Init is dispatched before the join check; Term and
// unknown operations end the connection.
bool Session::handle(const wire::Request& req, std::string_view body, wire::Reply& rep) {
    if (req.op == wire::Op::Init) return handleInit(req, rep);
    if (!joined_) {
        rep.error = atmi::TPEPROTO;
        rep.detail = "client has not joined the application";
        log(LogLevel::Info, "refused " + std::string(wire::opName(req.op)) + " from " + peer_ + ": not joined");
        return false;
    }
    switch (req.op) {
    case wire::Op::Call: handleCall(req, body, rep); return true;
    case wire::Op::Begin: handleBegin(req, rep); return true;
    case wire::Op::Commit: handleCommit(rep); return true;
    case wire::Op::Abort: handleAbort(rep); return true;
    case wire::Op::Term: return false;
    default: rep.error = atmi::TPEPROTO; return false;
    }
}

bool Session::handleInit(const wire::Request& req, wire::Reply& rep) {
    // The user name is clipped to 64 characters for logging; "(none)" stands in for an empty one.
    const std::string who = req.user.empty() ? "(none)" : clip(req.user, 64);
    if (joined_) {
        rep.error = atmi::TPEPROTO;
        rep.detail = "already joined";
        return false;
    }
    if (req.version != wire::kProtocolVersion) {
        rep.error = atmi::TPERELEASE;
        rep.detail = "protocol version " + std::to_string(req.version) + " not supported";
        log(LogLevel::Info, "refused join from " + peer_ + " user " + who + ": " + rep.detail);
        return false;
    }
    // With a user list, the password decides and the user's role sets admin_. Without one, every
    // client joins as an administrator, so schema changes are allowed.
    if (shared_.users) {
        const User* u = shared_.users->check(req.user, req.password);
        if (!u) {
            rep.error = atmi::TPEPERM;
            rep.detail = req.user.empty() ? "this server needs a user and password to join (WSUSER, WSPASSWD)"
                                          : "user or password not accepted";
            log(LogLevel::Info, "refused join from " + peer_ + " user " + who + ": " +
                                    (req.user.empty() ? "no credential" : "bad user or password"));
            // Every rejected credential costs 100 ms before the connection closes.
            std::this_thread::sleep_for(100ms);  // slows guessing down
            return false;
        }
        user_ = u->name;
        admin_ = u->admin();
    } else {
        user_ = req.user.empty() ? "-" : req.user;
        admin_ = true;
    }
    joined_ = true;
    log(LogLevel::Info, tag() + " joined from " + peer_ + " as user " + clip(user_, 64) +
                            (shared_.users ? (admin_ ? " (administrator)" : "") : " (not checked)") + ", client " +
                            clip(req.client, 64));
    return true;
}

void Session::handleCall(const wire::Request& req, std::string_view body, wire::Reply& rep) {
    const auto started = Clock::now();
    const ServiceInfo* svc = shared_.registry.find(req.service);
    if (!svc) {
        rep.error = atmi::TPENOENT;
        rep.detail = "service " + req.service + " is not advertised";
        log(LogLevel::Info, tag() + " call " + req.service + " -> no such service");
        return;
    }
    fml::Buffer request(0);
    if (!request.decode(body)) {
        rep.error = atmi::TPEITYPE;
        rep.detail = "malformed field buffer";
        return;
    }
    const bool notran = (req.flags & atmi::TPNOTRAN) != 0;
    // A timeout is reported once, to the next transactional call; the call after that runs on its
    // own.
    if (!notran && tx_ == Tx::TimedOut) {
        tx_ = Tx::None;
        rep.error = atmi::TPETIME;
        rep.detail = "transaction timed out";
        return;
    }
    if (shared_.store.isPostgres() && !svc->anyStore) {
        rep.error = atmi::TPESVCFAIL;
        rep.detail = "service " + req.service + " runs on the SQLite store only; this server uses PostgreSQL";
        log(LogLevel::Info, tag() + " call " + req.service + " refused: " + rep.detail);
        return;
    }
    const bool joins = !notran && tx_ == Tx::Active;
    // A service with no writes predicate counts as writing.
    const bool writes = !svc->writes || svc->writes(request);
    // A TPNOTRAN write would wait on the gate held by this very session's transaction, so it is
    // refused rather than left to time out.
    if (!joins && writes && tx_ == Tx::Active) {
        // It would wait for the write lock that this connection's own transaction holds.
        rep.error = atmi::TPEPROTO;
        rep.detail = "a write outside the transaction (TPNOTRAN) cannot run while this connection's own "
                     "transaction is open; run it inside the transaction or after it ends";
        log(LogLevel::Info, tag() + " call " + req.service + " refused: TPNOTRAN write inside its own transaction");
        return;
    }
    std::string error;
    // A joining call uses the transaction's connection; any other call uses the session's
    // autocommit connection, connecting if needed.
    Db* db = joins ? txDb_.get() : connection(autoDb_, error);
    if (!db) {
        rep.error = atmi::TPESYSTEM;
        rep.detail = error;
        return;
    }
    const bool ownLock = !joins && writes;
    if (ownLock && !takeWriteLock(rep, "call")) return;
    // Under the savepoint svc, a failed call undoes only its own work. On SQLite, BEGIN IMMEDIATE
    // takes the write lock up front, so a write cannot fail halfway with busy.
    if (!db->exec(joins ? "SAVEPOINT svc;" : (writes && !db->isPostgres() ? "BEGIN IMMEDIATE;" : "BEGIN;"), &error)) {
        if (ownLock) releaseWriteLock();
        // A busy primary code (the low byte of the error code) is reported as a timeout the client
        // may retry.
        const bool busy = db->handle() && (sqlite3_errcode(db->handle()) & 0xff) == SQLITE_BUSY;
        rep.error = busy ? atmi::TPETIME : atmi::TPESYSTEM;
        rep.detail = "cannot start the service's work: " + error;
        return;
    }
    fml::Buffer reply(0);
    ServiceOutcome outcome;
    // The callback streams reply parts straight to the socket under the same write deadline as the
    // final reply.
    ServiceContext ctx{db->handle(), request, reply, joins, id_, [this](fml::Buffer&& part) {
                           return wire::writeAll(fd_, wire::encodeReplyPart(part), writeDeadline()) ==
                                  wire::IoStatus::Ok;
                       }};
    ctx.pg = db->pg();
    ctx.mayChangeSchema = admin_;
    inService_ = true;
    // A call inside a transaction shares the transaction's deadline; any other call gets
    // callTimeout counted from when it arrived.
    serviceDeadline_ = joins ? txDeadline_ : started + shared_.options.callTimeout;
    if (db->isPostgres()) {
        // PostgreSQL stops the service's statements at its deadline (for the rest of this
        // transaction, or of the savepoint's enclosing one, until the next call sets it again).
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(serviceDeadline_ - Clock::now()).count();
        // The value is at least 1 because 0 would turn the PostgreSQL timeout off. For example,
        // 2.5 s left gives statement_timeout = 2500.
        db->exec("SET LOCAL statement_timeout = " + std::to_string(std::max<long long>(1, left)) + ";");
    }
    // The callbacks read these fields, so they are reset before the handler starts.
    nextGoneCheck_ = started + 100ms;
    interrupted_ = Interrupt::None;
    schemaChanged_ = schemaRefused_ = false;
    std::optional<ClientGoneWatch> watch;
    if (db->isPostgres()) watch.emplace(db->pg(), [this] { return clientGone(); });
    try {
        outcome = svc->handler(ctx);
    } catch (const std::exception& e) {
        outcome = ServiceOutcome::failure(std::string("service error: ") + e.what());
    }
    // Cleared before commit or rollback, so the callbacks leave the session's own statements
    // alone.
    inService_ = false;
    // A client seen gone is blamed only when the service failed. finish also joins the watcher
    // before its cancel object is freed.
    if (watch && watch->finish() && !outcome.ok) interrupted_ = Interrupt::ClientGone;
    // PostgreSQL's timeout is known only from the error text of the failed statement.
    if (db->isPostgres() && !outcome.ok && outcome.message.find("statement timeout") != std::string::npos)
        interrupted_ = Interrupt::Deadline;
    if (schemaRefused_ && !outcome.ok) outcome.message = kSchemaRefused;
    // Every attempted schema change is logged with its SQL, whether it was done or refused.
    if (schemaChanged_ || ctx.changedSchema || schemaRefused_ || outcome.message == kSchemaRefused) {
        const bool done = outcome.ok && !schemaRefused_;
        log(done ? LogLevel::Info : LogLevel::Warn, tag() + " user " + clip(user_, 64) +
                                                        (done ? " DDL: " : " DDL refused: ") +
                                                        clip(requestSql(request), 500));
    }
    if (joins) {
        // Only the call's own work is undone, but the transaction is marked so that commit will
        // abort it.
        if (!outcome.ok) {
            db->exec("ROLLBACK TO svc; RELEASE svc;");
            rollbackOnly_ = true;
        } else {
            db->exec("RELEASE svc;");
        }
        // A call that ends past the transaction's deadline rolls the whole transaction back at
        // once.
        if (Clock::now() >= txDeadline_) {
            rollbackTx("timeout during a call");
            tx_ = Tx::None;
            rep.error = atmi::TPETIME;
            rep.detail = interrupted_ == Interrupt::Deadline
                             ? "the statement ran past the transaction's deadline and was stopped; the transaction was rolled back"
                             : "transaction timed out";
            return;
        }
    } else if (outcome.ok) {
        // If COMMIT fails, ROLLBACK ends the transaction and the call reports failure.
        if (!db->exec("COMMIT;", &error)) {
            db->exec("ROLLBACK;");
            outcome = ServiceOutcome::failure("commit failed: " + error);
        }
    } else {
        db->exec("ROLLBACK;");
    }
    // The gate is released only after COMMIT or ROLLBACK, so no other writer starts on an open
    // transaction.
    if (ownLock) releaseWriteLock();
    // An interrupted call replies with no fields, only TPETIME and a reason.
    if (interrupted_ != Interrupt::None && !outcome.ok) {
        rep.error = atmi::TPETIME;
        if (interrupted_ == Interrupt::Deadline) {
            rep.detail = "the statement ran past the server's limit of " + formatSeconds(shared_.options.callTimeout) +
                         " and was stopped";
            log(LogLevel::Info, tag() + " call " + req.service + " stopped at its time limit");
        } else {
            rep.detail = "the client is gone; the statement was stopped";
            log(LogLevel::Info, tag() + " call " + req.service + " stopped: the client is gone");
        }
        return;
    }
    if (!outcome.ok) {
        // Partial fields from the failed service are dropped, leaving only RETCODE -1 and RETMSG.
        reply.clear();
        rep.error = atmi::TPESVCFAIL;
        rep.detail = outcome.message;
    }
    finishReply(reply, outcome);
    // Kept for send, which encodes it into this call's reply.
    replyFields_ = std::move(reply);
    if (logLevel() >= LogLevel::Info) {
        const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count() / 1000.0;
        log(LogLevel::Info, tag() + " call " + req.service + (joins ? " [tx]" : "") +
                                (outcome.ok ? " ok" : " FAILED: " + clip(outcome.message, 300)) + " " + formatMs(ms) +
                                " ms");
    }
}

void Session::handleBegin(const wire::Request& req, wire::Reply& rep) {
    if (tx_ == Tx::Active) {
        rep.error = atmi::TPEPROTO;
        rep.detail = "a transaction is already open";
        return;
    }
    // The server caps the timeout: the transaction holds the write lock all along.
    const std::uint64_t asked = req.timeout == 0 ? 30 : req.timeout;
    const std::uint64_t granted =
        std::max<std::uint64_t>(1, std::min<std::uint64_t>(asked, std::uint64_t(shared_.options.maxTxTimeout.count())));
    std::string error;
    Db* db = connection(txDb_, error);
    if (!db) {
        rep.error = atmi::TPESYSTEM;
        rep.detail = "cannot begin: " + error;
        return;
    }
    // On SQLite the gate is held from here until commit, abort or a timeout rolls the transaction
    // back.
    if (!takeWriteLock(rep, "begin")) return;
    if (!db->exec(db->isPostgres() ? "BEGIN;" : "BEGIN IMMEDIATE;", &error)) {
        releaseWriteLock();
        const bool busy = db->handle() && (sqlite3_errcode(db->handle()) & 0xff) == SQLITE_BUSY;
        rep.error = busy ? atmi::TPETIME : atmi::TPESYSTEM;
        rep.detail = "cannot begin: " + error;
        return;
    }
    tx_ = Tx::Active;
    rollbackOnly_ = false;
    txDeadline_ = Clock::now() + std::chrono::seconds(granted);
    // The client learns the timeout actually granted, which may be shorter than asked.
    rep.urcode = static_cast<std::uint32_t>(granted);  // the client learns the timeout in force
    log(granted < asked ? LogLevel::Info : LogLevel::Debug,
        tag() + " begin " + std::to_string(granted) + " s" +
            (granted < asked ? " (asked " + std::to_string(asked) + " s, cut to the server's limit)" : ""));
}

void Session::handleCommit(wire::Reply& rep) {
    // Reports once that run already rolled back a timed-out transaction.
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
    // tx_ is cleared first, so every path below leaves no transaction open.
    tx_ = Tx::None;
    if (Clock::now() > txDeadline_) {
        rollbackTx("timeout at commit");
        rep.error = atmi::TPETIME;
        rep.detail = "transaction timed out and was rolled back";
        return;
    }
    // A service that failed inside the transaction turns the commit into a rollback and TPEABORT.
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
    releaseWriteLock();
    log(LogLevel::Info, tag() + " commit");
}

// An abort after a timeout succeeds quietly, since run already rolled back; with no transaction at
// all, it is a protocol error.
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
