// The reference application server: accepts client connections and serves each in a
// session of its own.
#pragma once

#include "registry.h"
#include "store.h"

#include <cstdint>
#include <memory>
#include <string>

namespace server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;  // 0: any free port
    StoreOptions store;
    std::size_t maxSessions = 256;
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
