// One client connection: reads request frames, runs services, keeps the connection's
// transaction.
#pragma once

#include "registry.h"
#include "server.h"
#include "store.h"
#include "users.h"
#include "wire/io.h"
#include "wire/protocol.h"
#include "write_gate.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace server {

// What every session of a server shares.
struct SessionShared {
    const Store& store;
    const ServiceRegistry& registry;
    const ServerOptions& options;
    const UserTable* users;  // nullptr: no authentication
    WriteGate& gate;
};

class Session {
public:
    Session(int fd, int id, std::string peer, const SessionShared& shared);
    ~Session();
    // Serves the connection until the client leaves, the connection fails, it times out or
    // stop() is called.
    void run();
    // Makes run() return soon (from another thread).
    void stop();
    int id() const { return id_; }
    const std::string& peer() const { return peer_; }

private:
    using Clock = std::chrono::steady_clock;
    enum class Tx { None, Active, TimedOut };
    enum class Interrupt { None, Deadline, ClientGone };

    bool handle(const wire::Request& req, std::string_view body, wire::Reply& rep);  // false: close
    bool handleInit(const wire::Request& req, wire::Reply& rep);
    void handleCall(const wire::Request& req, std::string_view body, wire::Reply& rep);
    void handleBegin(const wire::Request& req, wire::Reply& rep);
    void handleCommit(wire::Reply& rep);
    void handleAbort(wire::Reply& rep);
    void rollbackTx(const char* why);
    bool takeWriteLock(wire::Reply& rep, const char* what);
    void releaseWriteLock();
    Db* connection(std::unique_ptr<Db>& slot, std::string& error);
    bool send(const wire::Reply& rep);
    Clock::time_point writeDeadline() const;
    bool clientGone() const;
    static int onProgress(void* self);
    static int onAuthorize(void* self, int action, const char* a, const char* b, const char* c, const char* d);
    std::string tag() const;
    // The field buffer of the reply being sent, encoded straight into its frame.
    std::optional<fml::Buffer> replyFields_;

    int fd_;
    wire::FrameReader reader_;
    int id_;
    std::string peer_;
    const SessionShared& shared_;
    std::atomic<bool> stopping_{false};
    bool joined_ = false;
    std::string user_ = "-";
    bool admin_ = false;
    std::unique_ptr<Db> txDb_;    // the connection's transaction
    std::unique_ptr<Db> autoDb_;  // calls outside any transaction
    Tx tx_ = Tx::None;
    bool rollbackOnly_ = false;
    bool holdsGate_ = false;
    Clock::time_point txDeadline_{};
    // While a service runs: its statements' deadline, why one was stopped, schema changes.
    bool inService_ = false;
    Clock::time_point serviceDeadline_{};
    mutable Clock::time_point nextGoneCheck_{};
    Interrupt interrupted_ = Interrupt::None;
    bool schemaChanged_ = false;
    bool schemaRefused_ = false;
};

}  // namespace server
