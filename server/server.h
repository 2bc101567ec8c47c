// The reference application server: accepts client connections and serves each in a
// session of its own.
#pragma once

#include "registry.h"
#include "store.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;  // 0: any free port
    StoreOptions store;
    std::size_t maxSessions = 256;
    // Users who may join (users.h); empty: no authentication (only on a loopback address),
    // and everyone who joins has the administrator role.
    std::string usersFile;
    // Longest transaction a client may ask for; longer ones are cut to it.
    std::chrono::seconds maxTxTimeout{60};
    // Longest wait for the database's write lock before the call answers TPETIME.
    std::chrono::milliseconds lockWait{30000};
    // A statement outside a transaction is stopped after this (inside one, at its deadline).
    std::chrono::milliseconds callTimeout{60000};
    // A connection must join within this, and is closed after this long without a request.
    std::chrono::milliseconds joinTimeout{10000};
    std::chrono::milliseconds idleTimeout{600000};
    // Connections at once from one peer address.
    std::size_t maxPerPeer = 64;
    // Largest request frame (the length prefix excluded).
    std::uint32_t maxRequestBytes = 16u * 1024u * 1024u;
};

class Server {
public:
    Server(ServerOptions options, ServiceRegistry registry = defaultRegistry());
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Prepares the database and starts listening; false with error filled on failure.
    bool start(std::string& error);
    std::uint16_t port() const;
    std::string address() const;  // "host:port"
    // Stops accepting, ends every session (open transactions roll back) and waits for them.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Default location of db/schema.sql for this build.
std::string defaultSchemaFile();

}  // namespace server
