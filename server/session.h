// One client connection: reads request frames, runs services, keeps the connection's
// transaction.
#pragma once

#include "registry.h"
#include "store.h"
#include "wire/io.h"
#include "wire/protocol.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace server {

class Session {
public:
    Session(int fd, int id, const Store& store, const ServiceRegistry& registry);
    ~Session();
    // Serves the connection until the client leaves, the connection fails or stop() is called.
    void run();
    // Makes run() return soon (from another thread).
    void stop();
    int id() const { return id_; }

private:
    using Clock = std::chrono::steady_clock;
    enum class Tx { None, Active, TimedOut };

    bool handle(const wire::Request& req, wire::Reply& rep);  // false: close the connection
    void handleCall(const wire::Request& req, wire::Reply& rep);
    void handleBegin(const wire::Request& req, wire::Reply& rep);
    void handleCommit(wire::Reply& rep);
    void handleAbort(wire::Reply& rep);
    void rollbackTx(const char* why);
    Db* connection(std::unique_ptr<Db>& slot, std::string& error);
    bool send(const wire::Reply& rep);
    // The field buffer of the reply being sent, encoded straight into its frame.
    std::optional<fml::Buffer> replyFields_;

    int fd_;
    wire::FrameReader reader_;
    int id_;
    const Store& store_;
    const ServiceRegistry& registry_;
    std::atomic<bool> stopping_{false};
    bool joined_ = false;
    std::unique_ptr<Db> txDb_;    // the connection's transaction
    std::unique_ptr<Db> autoDb_;  // calls outside any transaction
    Tx tx_ = Tx::None;
    bool rollbackOnly_ = false;
    Clock::time_point txDeadline_{};
};

}  // namespace server
