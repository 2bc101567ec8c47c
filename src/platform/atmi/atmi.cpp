/*
 * Implements a Tuxedo-style client library over a framed request/reply protocol on one TCP
 * connection. Client keeps the connection, frame reader, limits, transaction state and last error
 * detail in Impl. Each operation is one request answered by one reply, except that a call's reply
 * may arrive as several part frames ahead of the final one; these are decoded and merged. The free
 * functions all act on a single static Client and report failure by returning -1 with the error
 * number in g_tperrno. tpinit must run first, reading WSNADDR; a transaction is begun, joined by
 * calls and ended by commit or abort.
 */
#include "atmi.h"

#include "wire/io.h"
#include "wire/protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <strings.h>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace atmi {

using wire::Clock;

// fd is -1 while not connected. inTx and txDeadline describe the open transaction. detail holds
// the last failure text or the server's reply detail. replyLimit caps both a single frame and the
// total of a multi-part reply.
struct Client::Impl {
    int fd = -1;
    wire::FrameReader reader;
    std::string address;
    int connectTimeout = kDefaultConnectTimeout;
    int blockTime = kDefaultBlockTime;
    bool hasCredential = false;
    Credential credential;
    std::size_t replyLimit = kDefaultReplyLimit;
    bool inTx = false;
    Clock::time_point txDeadline{};
    std::string detail;

    // Also forgets the transaction and any partly read frame, so after a transport failure the
    // client is neither connected nor in a transaction.
    void drop() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        inTx = false;
        reader.reset();
    }

    // One request/reply exchange. Returns 0 or an error number; a transport failure closes
    // the connection, since a late reply would otherwise answer the next request.
    int exchange(const wire::Request& req, wire::Reply& rep, Clock::time_point deadline) {
        // The body is copied into rep.body because frame, which it views, ends with this call.
        std::string frame;
        std::string_view body;
        const int rc = exchange(req, rep, frame, body, deadline);
        rep.body.assign(body);
        return rc;
    }

    // As above; the reply's body stays in frame and body views it. Parts of a large reply
    // that come ahead of it go to onPart, which returns false for a malformed one.
    int exchange(const wire::Request& req, wire::Reply& rep, std::string& frame, std::string_view& body,
                 Clock::time_point deadline, const std::function<bool(std::string_view)>& onPart = {}) {
        return exchangeFrame(wire::encodeRequest(req), req.op, rep, frame, body, deadline, onPart);
    }

    // As above with the request already encoded.
    int exchangeFrame(std::string_view request, wire::Op op, wire::Reply& rep, std::string& frame,
                      std::string_view& body, Clock::time_point deadline,
                      const std::function<bool(std::string_view)>& onPart = {}) {
        if (fd < 0) {
            detail = "not connected";
            return TPEPROTO;
        }
        // A write failure skips the read below and is reported by the status checks in the loop.
        wire::IoStatus s = wire::writeAll(fd, request, deadline);
        bool first = true;
        // Each frame may be at most the smaller of replyLimit and wire::kMaxFrame; a larger one
        // ends in TooLarge and TPELIMIT.
        const auto maxFrame = static_cast<std::uint32_t>(std::min<std::size_t>(replyLimit, wire::kMaxFrame));
        for (;;) {
            // The reply cannot be there the moment the request went out: wait before reading.
            if (s == wire::IoStatus::Ok) s = reader.read(fd, frame, deadline, first, maxFrame);
            first = false;
            if (s == wire::IoStatus::TooLarge) {
                detail = "reply of " + std::to_string(reader.lastLength()) + " bytes is larger than the limit of " +
                         std::to_string(replyLimit) + " bytes";
                drop();
                return TPELIMIT;
            }
            if (s != wire::IoStatus::Ok) {
                detail = std::string(wire::opName(op)) + ": " + wire::ioStatusText(s);
                drop();
                // Only a timeout maps to TPETIME; every other read or write status becomes
                // TPESYSTEM.
                return s == wire::IoStatus::Timeout ? TPETIME : TPESYSTEM;
            }
            std::string_view part;
            // Part frames loop back for the next frame, and the first frame that is not a part is
            // the final reply. A part when no onPart was given is a protocol error.
            if (!wire::decodeReplyPart(frame, part)) break;
            if (!onPart || !onPart(part)) {
                detail = "malformed reply part from server";
                drop();
                return TPEPROTO;
            }
        }
        if (!wire::decodeReplyHeader(frame, rep, body)) {
            detail = "malformed reply from server";
            drop();
            return TPEPROTO;
        }
        // The server's error number becomes the result, so rep.error 0 means success; its detail
        // replaces the local one.
        detail = rep.detail;
        return static_cast<int>(rep.error);
    }

    // The server closed the connection while it was idle (its idle limit): nothing is lost
    // outside a transaction, so the next request may join again.
    bool closedByServer() const {
        // poll with a zero timeout only looks at the socket. A hangup or error flag means closed;
        // otherwise a peek that reads 0 bytes means an orderly shutdown, while pending data counts
        // as still open.
        if (fd < 0) return false;
        pollfd p{fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
        char c;
        return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    Credential joinCredential() const {
        // A credential set with a non-empty user wins; otherwise WSUSER and WSPASSWD are read,
        // empty when unset. tpinit without client data sets an empty credential, which falls
        // through to the environment here.
        if (hasCredential && !credential.user.empty()) return credential;
        const char* user = std::getenv("WSUSER");
        const char* password = std::getenv("WSPASSWD");
        return {user ? user : "", password ? password : ""};
    }

    Clock::time_point callDeadline(bool joinsTx, long flags) const {
        // A call joining the transaction may wait until 2 seconds past its deadline; TPNOTIME
        // allows up to 24 hours; any other call gets blockTime seconds from now.
        if (joinsTx) return txDeadline + std::chrono::seconds(2);  // the server times out first
        if (flags & TPNOTIME) return Clock::now() + std::chrono::hours(24);
        return Clock::now() + std::chrono::seconds(blockTime);
    }
};

Client::Client() : d_(std::make_unique<Impl>()) {}
Client::~Client() { close(); }

int Client::open(const std::string& address, int connectTimeout, int blockTime) {
    // Any earlier connection is ended first, so open also serves as reconnect.
    close();
    std::string host;
    std::uint16_t port = 0;
    if (!wire::parseAddress(address, host, port)) {
        d_->detail = "malformed address '" + address + "'";
        return TPEINVAL;
    }
    // The same deadline bounds the TCP connect and the Init exchange; a connectTimeout of 0 or
    // less gives 1 second.
    const auto deadline = Clock::now() + std::chrono::seconds(connectTimeout > 0 ? connectTimeout : 1);
    std::string why;
    const int fd = wire::connectTcp(host, port, deadline, &why);
    if (fd < 0) {
        // errno is read at once, before the string building below can change it.
        const int err = errno;
        d_->detail = "cannot connect to " + address + ": " + why;
        return err == ETIMEDOUT ? TPETIME : TPESYSTEM;
    }
    d_->fd = fd;
    d_->address = address;
    d_->connectTimeout = connectTimeout;
    // A blockTime of 0 or less falls back to kDefaultBlockTime. connectTimeout is stored as given,
    // so a reconnect repeats the 1-second rule.
    d_->blockTime = blockTime > 0 ? blockTime : kDefaultBlockTime;
    wire::Request req;
    req.op = wire::Op::Init;
    req.client = "zorvik";
    const Credential cred = d_->joinCredential();
    req.user = cred.user;
    req.password = cred.password;
    wire::Reply rep;
    const int rc = d_->exchange(req, rep, deadline);
    // A refused Init leaves nothing open.
    if (rc != 0) d_->drop();
    return rc;
}

bool Client::isOpen() const { return d_->fd >= 0; }

void Client::setCredential(Credential credential) {
    d_->credential = std::move(credential);
    d_->hasCredential = true;
}

void Client::setReplyLimit(std::size_t bytes) { d_->replyLimit = bytes; }

void Client::close() {
    // Sends Term with a 2-second deadline and ignores its result; drop closes the socket either
    // way.
    if (d_->fd < 0) return;
    wire::Request req;
    req.op = wire::Op::Term;
    wire::Reply rep;
    d_->exchange(req, rep, Clock::now() + std::chrono::seconds(2));
    d_->drop();
}

int Client::call(std::string_view service, const fml::Buffer& request, fml::Buffer& reply, long flags,
                 const PartHandler& onPart) {
    // Checked before any I/O, so a bad name neither reconnects nor touches the socket.
    if (service.empty() || service.size() > wire::kMaxServiceName) {
        d_->detail = "invalid service name";
        return TPEINVAL;
    }
    // Outside a transaction, a connection the server closed is reopened with the stored address
    // and timeouts; inside one no reconnect is tried.
    if (!d_->inTx && d_->closedByServer()) {
        const int rc = open(d_->address, d_->connectTimeout, d_->blockTime);
        if (rc != 0) return rc;
    }
    // A TPNOTRAN call runs outside the open transaction and is timed by blockTime or TPNOTIME
    // rather than the transaction deadline.
    const bool joinsTx = d_->inTx && !(flags & TPNOTRAN);
    wire::Reply rep;
    std::string frame;
    std::string_view body;
    // Parts of a large reply are gathered here as they come; the final reply adds the rest.
    fml::Buffer parts(0);
    bool anyPart = false;
    std::size_t partBytes = 0;
    bool overLimit = false;
    const std::string out = wire::encodeCall(static_cast<std::uint32_t>(flags), service, request);
    const int rc = d_->exchangeFrame(out, wire::Op::Call, rep, frame, body, d_->callDeadline(joinsTx, flags),
                                     [&](std::string_view part) {
        partBytes += part.size();
        if (partBytes > d_->replyLimit) {
            overLimit = true;
            return false;
        }
        fml::Buffer b(0);
        if (!b.decode(part)) return false;
        parts.append(std::move(b));
        anyPart = true;
        if (onPart) onPart(parts);
        return true;
    });
    // exchangeFrame has already dropped the connection and stored a malformed-part detail; this
    // replaces it with the limit text.
    if (overLimit) {
        d_->detail = "reply larger than the limit of " + std::to_string(d_->replyLimit) + " bytes";
        return TPELIMIT;
    }
    // A timeout reported for a joined call means the transaction is gone, so the client stops
    // treating itself as in one.
    if (rc == TPETIME && joinsTx) d_->inTx = false;
    if (!body.empty() && !reply.decode(body)) {
        d_->detail = "malformed field buffer in reply";
        return TPEPROTO;
    }
    // An empty body on success or service failure clears reply, so no earlier contents remain; on
    // other errors reply is left as it was.
    if (body.empty() && (rc == 0 || rc == TPESVCFAIL)) reply.clear();
    // The merged reply holds the rows from the parts first, then the final body. Its allocated
    // size is the larger of the allocation reported by reply and the combined used size.
    if (anyPart && rc == 0) {
        // The rows sent ahead come first.
        parts.append(std::move(reply));
        const std::size_t allocated = reply.allocated();
        reply = std::move(parts);
        reply.setAllocated(std::max(allocated, reply.usedSize()));
    }
    return rc;
}

int Client::begin(unsigned timeoutSeconds) {
    if (d_->inTx) {
        d_->detail = "a transaction is already open";
        return TPEPROTO;
    }
    if (d_->closedByServer()) {
        const int rc = open(d_->address, d_->connectTimeout, d_->blockTime);
        if (rc != 0) return rc;
    }
    wire::Request req;
    req.op = wire::Op::Begin;
    // A requested timeout of 0 becomes 30 seconds.
    req.timeout = timeoutSeconds == 0 ? 30 : timeoutSeconds;
    wire::Reply rep;
    const int rc = d_->exchange(req, rep, Clock::now() + std::chrono::seconds(d_->blockTime));
    if (rc == 0) {
        d_->inTx = true;
        // The server tells the timeout in force (it may cut a long one).
        const unsigned granted = rep.urcode != 0 ? std::min<unsigned>(rep.urcode, req.timeout) : req.timeout;
        d_->txDeadline = Clock::now() + std::chrono::seconds(granted);
    }
    return rc;
}

int Client::commit() {
    if (!d_->inTx) {
        d_->detail = "no transaction is open";
        return TPEPROTO;
    }
    wire::Request req;
    req.op = wire::Op::Commit;
    wire::Reply rep;
    // inTx is cleared before the exchange, so the client is out of the transaction even when the
    // commit fails.
    d_->inTx = false;
    return d_->exchange(req, rep, Clock::now() + std::chrono::seconds(d_->blockTime));
}

int Client::abort() {
    if (!d_->inTx) {
        d_->detail = "no transaction is open";
        return TPEPROTO;
    }
    wire::Request req;
    req.op = wire::Op::Abort;
    wire::Reply rep;
    // As in commit, the transaction state clears whatever the server answers.
    d_->inTx = false;
    return d_->exchange(req, rep, Clock::now() + std::chrono::seconds(d_->blockTime));
}

bool Client::inTransaction() const { return d_->inTx; }
const std::string& Client::lastDetail() const { return d_->detail; }

// ---- process-wide API --------------------------------------------------------------

namespace {

Client& processClient() {
    // The one client shared by every free function in the process.
    static Client client;
    return client;
}

// Set by each failing call and read by gettperrno; successful calls leave it unchanged.
int g_tperrno = 0;

int fail(int err) {
    g_tperrno = err;
    return -1;
}

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Example: 15 gives 15, and so does 15s, since parsing stops at the first non-digit. Unset, empty,
// 0, -3 or x give fallback.
int envSeconds(const char* name, int fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    int n = 0;
    auto [p, ec] = std::from_chars(v, v + std::char_traits<char>::length(v), n);
    return (ec == std::errc() && n > 0) ? n : fallback;
}

}  // namespace

// Expects NAME=value. The name is trimmed and must be non-empty; the value is taken as is and
// overwrites any earlier one. Returns 0 or -1.
int tuxputenv(const char* string) {
    if (!string) return -1;
    const std::string_view s(string);
    const auto eq = s.find('=');
    if (eq == std::string_view::npos || eq == 0) return -1;
    const std::string name = trim(s.substr(0, eq));
    if (name.empty()) return -1;
    return ::setenv(name.c_str(), std::string(s.substr(eq + 1)).c_str(), 1) == 0 ? 0 : -1;
}

int tuxreadenv(const char* file, const char* label) {
    if (!file) return -1;
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1;
    // Without a label only key lines before the first section header apply, and the result is 0
    // even when the file has none.
    const std::string want = label ? trim(label) : std::string();
    std::string current;
    bool found = want.empty();
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        if (t.front() == '[' && t.back() == ']') {
            current = trim(std::string_view(t).substr(1, t.size() - 2));
            // Section names match the label regardless of case; a repeated section is applied
            // again.
            if (!want.empty() && strcasecmp(current.c_str(), want.c_str()) == 0) found = true;
            continue;
        }
        const bool inSection = want.empty() ? current.empty() : strcasecmp(current.c_str(), want.c_str()) == 0;
        const auto eq = t.find('=');
        if (inSection && eq != std::string::npos) {
            // Key and value are trimmed before being set.
            const std::string line = trim(std::string_view(t).substr(0, eq)) + "=" + trim(std::string_view(t).substr(eq + 1));
            tuxputenv(line.c_str());
        }
    }
    return found ? 0 : -1;
}

const char* tuxgetenv(const char* name) { return name ? std::getenv(name) : nullptr; }

int tpinit(TPINIT* data) {
    Client& c = processClient();
    // An open client returns 1 at once, keeping its address and credential even if WSNADDR has
    // changed.
    if (c.isOpen()) return 1;
    const char* addr = std::getenv("WSNADDR");
    if (!addr || !*addr) return fail(TPEINVAL);
    // strnlen bounds each read by the field's size, for fields that fill their array without a
    // terminator.
    auto field = [](const char* f, std::size_t n) { return std::string(f, strnlen(f, n)); };
    // Without client data (the module's own calls) the credential comes from the environment.
    c.setCredential(data ? Credential{field(data->usrname, sizeof data->usrname), field(data->passwd, sizeof data->passwd)}
                         : Credential{});
    const int rc = c.open(addr, envSeconds("WSCONNTIMEOUT", kDefaultConnectTimeout),
                          envSeconds("BLOCKTIME", kDefaultBlockTime));
    // Success is 1 here, not 0 as in the other calls.
    return rc == 0 ? 1 : fail(rc);
}

int tpterm() {
    Client& c = processClient();
    // Ending a client that is not open is TPEPROTO.
    if (!c.isOpen()) return fail(TPEPROTO);
    c.close();
    return 1;
}

fml::Buffer* tpalloc(const char* type, const char* /*subtype*/, long size) {
    if (!type || std::string_view(type) != "FML32") {
        g_tperrno = TPEOTYPE;
        return nullptr;
    }
    if (size < 0) {
        g_tperrno = TPEINVAL;
        return nullptr;
    }
    // Only FML32 is accepted and the subtype is ignored. At least 1024 bytes are allocated, so a
    // request for 512 becomes 1024.
    const std::size_t s = std::max<std::size_t>(static_cast<std::size_t>(size), 1024);
    return new (std::nothrow) fml::Buffer(s);
}

fml::Buffer* tprealloc(fml::Buffer* buffer, long size) {
    if (!buffer || size < 0 || !buffer->setAllocated(static_cast<std::size_t>(size))) {
        g_tperrno = TPEINVAL;
        return nullptr;
    }
    return buffer;
}

void tpfree(fml::Buffer* buffer) { delete buffer; }

// ilen is ignored because the request buffer carries its own size; *olen gets the reply's used
// size even when the call fails.
int tpcall(const char* service, fml::Buffer* idata, long /*ilen*/, fml::Buffer** odata, long* olen, long flags) {
    if (!service || !idata || !odata || !*odata) return fail(TPEINVAL);
    const int rc = processClient().call(service, *idata, **odata, flags);
    if (olen) *olen = static_cast<long>((*odata)->usedSize());
    return rc == 0 ? 0 : fail(rc);
}

// As tpcall, with onPart receiving the merged parts as each one arrives.
int tpcallParts(const char* service, fml::Buffer* idata, fml::Buffer** odata, long* olen, long flags,
                const Client::PartHandler& onPart) {
    if (!service || !idata || !odata || !*odata) return fail(TPEINVAL);
    const int rc = processClient().call(service, *idata, **odata, flags, onPart);
    if (olen) *olen = static_cast<long>((*odata)->usedSize());
    return rc == 0 ? 0 : fail(rc);
}

// timeout is narrowed to unsigned; flags are ignored.
int tpbegin(unsigned long timeout, long /*flags*/) {
    const int rc = processClient().begin(static_cast<unsigned>(timeout));
    return rc == 0 ? 0 : fail(rc);
}

int tpcommit(long) {
    const int rc = processClient().commit();
    return rc == 0 ? 0 : fail(rc);
}

int tpabort(long) {
    const int rc = processClient().abort();
    return rc == 0 ? 0 : fail(rc);
}

// 1 while the process client is in a transaction, else 0.
int tpgetlev() { return processClient().inTransaction() ? 1 : 0; }

int gettperrno() { return g_tperrno; }
void settperrno(int e) { g_tperrno = e; }
std::string tplastdetail() { return processClient().lastDetail(); }

// A fixed text per error number; any other value gives "unknown error".
const char* tpstrerror(int err) {
    switch (err) {
    case TPEABORT: return "TPEABORT - transaction cannot commit";
    case TPEBADDESC: return "TPEBADDESC - bad call descriptor";
    case TPEBLOCK: return "TPEBLOCK - blocking condition found";
    case TPEINVAL: return "TPEINVAL - invalid arguments given";
    case TPELIMIT: return "TPELIMIT - a system limit has been reached";
    case TPENOENT: return "TPENOENT - no entry found";
    case TPEOS: return "TPEOS - operating system error";
    case TPEPERM: return "TPEPERM - bad permissions";
    case TPEPROTO: return "TPEPROTO - protocol error";
    case TPESVCERR: return "TPESVCERR - server error while handling request";
    case TPESVCFAIL: return "TPESVCFAIL - application level service failure";
    case TPESYSTEM: return "TPESYSTEM - internal system error";
    case TPETIME: return "TPETIME - timeout occurred";
    case TPETRAN: return "TPETRAN - error in transaction";
    case TPGOTSIG: return "TPGOTSIG - signal received and TPSIGRSTRT not specified";
    case TPERMERR: return "TPERMERR - resource manager error";
    case TPEITYPE: return "TPEITYPE - type and/or subtype do not match service's";
    case TPEOTYPE: return "TPEOTYPE - type and/or subtype do not match buffer's or unknown";
    case TPERELEASE: return "TPERELEASE - invalid release";
    case TPEHAZARD: return "TPEHAZARD - heuristic transaction decision hazard";
    case TPEHEURISTIC: return "TPEHEURISTIC - heuristic transaction decision";
    case TPEEVENT: return "TPEEVENT - event occurred";
    case TPEMATCH: return "TPEMATCH - service name cannot be advertised due to matching conflict";
    case TPEDIAGNOSTIC: return "TPEDIAGNOSTIC - function failed - check diagnostic value";
    case TPEMIB: return "TPEMIB - MIB error";
    default: return "unknown error";
    }
}

}  // namespace atmi
