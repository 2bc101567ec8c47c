// Client transport: the workstation client calls over our wire protocol.
//
// The free functions keep one process-wide connection and transaction, as the monitor's
// client does; they are meant for one thread (the user-interface thread). atmi::Client is
// the same transport as an object, for programs that need several connections at once.
#pragma once

#include "fml/fml32.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace atmi {

// The monitor's error numbers.
enum : int {
    TPMINVAL = 0,
    TPEABORT = 1,
    TPEBADDESC = 2,
    TPEBLOCK = 3,
    TPEINVAL = 4,
    TPELIMIT = 5,
    TPENOENT = 6,
    TPEOS = 7,
    TPEPERM = 8,
    TPEPROTO = 9,
    TPESVCERR = 10,
    TPESVCFAIL = 11,
    TPESYSTEM = 12,
    TPETIME = 13,
    TPETRAN = 14,
    TPGOTSIG = 15,
    TPERMERR = 16,
    TPEITYPE = 17,
    TPEOTYPE = 18,
    TPERELEASE = 19,
    TPEHAZARD = 20,
    TPEHEURISTIC = 21,
    TPEEVENT = 22,
    TPEMATCH = 23,
    TPEDIAGNOSTIC = 24,
    TPEMIB = 25,
    TPMAXVAL = 26,
};

// Call flags.
enum : long {
    TPNOBLOCK = 0x00000001,
    TPSIGRSTRT = 0x00000002,
    TPNOREPLY = 0x00000004,
    TPNOTRAN = 0x00000008,  // run the call outside the caller's open transaction
    TPNOTIME = 0x00000010,
};

// Environment variables read by the client.
//   WSNADDR        //host:port of the server (required)
//   WSCONNTIMEOUT  seconds to wait for a connection (default 5)
//   BLOCKTIME      seconds to wait for a reply outside a transaction (default 60)
//   WSUSER, WSPASSWD  the credential a join carries when none is given
constexpr int kDefaultConnectTimeout = 5;
constexpr int kDefaultBlockTime = 60;
// Most bytes a reply may grow to, its parts included, unless told otherwise.
constexpr std::size_t kDefaultReplyLimit = 256u * 1024u * 1024u;

// Who joins: a user of the server's users file and the password.
struct Credential {
    std::string user;
    std::string password;
};

// A connection to the server. Not thread-safe; one thread at a time.
class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Connects to address ("//host:port" or "host:port") and joins the application with the
    // credential given by setCredential, or else the one in WSUSER and WSPASSWD.
    // 0 on success, otherwise the error number. connectTimeout / blockTime in seconds.
    int open(const std::string& address, int connectTimeout = kDefaultConnectTimeout,
             int blockTime = kDefaultBlockTime);
    void setCredential(Credential credential);
    // Most bytes one reply may grow to, its parts included; a larger one fails with
    // TPELIMIT and the connection is closed.
    void setReplyLimit(std::size_t bytes);
    bool isOpen() const;
    // Leaves the application; an open transaction is rolled back by the server.
    void close();

    // Calls a service. The reply's fields replace *reply's content; its allocated size grows
    // to fit. Returns 0 or the error number; on TPESVCFAIL the reply carries the
    // service's fields (return code and message).
    //
    // A large reply may come in parts; onPart, when given, sees the rows gathered so far after
    // each part (to start work on them while the rest arrives). They come first in reply.
    using PartHandler = std::function<void(const fml::Buffer& gathered)>;
    int call(std::string_view service, const fml::Buffer& request, fml::Buffer& reply, long flags,
             const PartHandler& onPart = {});
    int begin(unsigned timeoutSeconds);
    int commit();
    int abort();
    bool inTransaction() const;
    // Server's diagnostic text of the last failure (empty when none).
    const std::string& lastDetail() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// ---- the process-wide client API ----------------------------------------------------

// Puts "NAME=value" into the environment. 0 on success, -1 on a malformed string.
int tuxputenv(const char* string);
// Reads the name=value lines of section [label] of an INI file into the environment
// (label empty or null: the lines before the first section). 0 on success, -1 when the
// file cannot be read or the section is missing.
int tuxreadenv(const char* file, const char* label);
const char* tuxgetenv(const char* name);

// Client data for tpinit: the user and password to join with (empty: WSUSER, WSPASSWD).
struct TPINIT {
    char usrname[32] = {};
    char cltname[32] = {};
    char passwd[32] = {};
    long flags = 0;
};
// Joins the application at WSNADDR. 1 on success, -1 on failure (tperrno tells why).
// When already joined, it returns 1 and keeps the connection.
int tpinit(TPINIT* data = nullptr);
// Leaves the application. 1 on success, -1 when not joined.
int tpterm();

// Typed buffer allocation: only "FML32" is known. nullptr on failure (TPEINVAL/TPEOTYPE).
fml::Buffer* tpalloc(const char* type, const char* subtype, long size);
// Grows (or shrinks) the allocated size; the same pointer, or nullptr on failure.
fml::Buffer* tprealloc(fml::Buffer* buffer, long size);
void tpfree(fml::Buffer* buffer);

// Synchronous call: idata out, reply into *odata (grown to fit; *olen receives its used
// size). 0 on success, -1 on failure (tperrno). On a service failure the reply is filled.
int tpcall(const char* service, fml::Buffer* idata, long ilen, fml::Buffer** odata, long* olen, long flags);
// tpcall that lets the caller see the rows of a large reply as its parts arrive.
int tpcallParts(const char* service, fml::Buffer* idata, fml::Buffer** odata, long* olen, long flags,
                const Client::PartHandler& onPart);
int tpbegin(unsigned long timeout, long flags);
int tpcommit(long flags);
int tpabort(long flags);
// 1 when a transaction is open on the process-wide connection.
int tpgetlev();

int gettperrno();
// Sets the current error number (for the callers that report their own failures).
void settperrno(int e);
const char* tpstrerror(int err);
// The server's diagnostic detail for the last failure of the process-wide connection.
std::string tplastdetail();

}  // namespace atmi
