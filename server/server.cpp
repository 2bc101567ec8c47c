/*
 * Listens on one TCP address with asio and gives each accepted connection a Session running on a
 * thread of its own. The accept loop runs on a single io thread. Impl owns the state every session
 * uses (store, registry, options, users, write gate) through SessionShared. The slot list is
 * guarded by mutex, and finished slots are joined and dropped lazily on the next accept. start
 * prepares the database and begins accepting. stop closes the acceptor on the io thread, closes
 * the write gate, then stops and joins every session.
 */
#include "server.h"

#include "atmi/atmi.h"
#include "log.h"
#include "session.h"
#include "users.h"
#include "write_gate.h"

#include <asio.hpp>

#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>

#include <list>
#include <mutex>
#include <thread>

namespace server {

struct Server::Impl {
    ServerOptions options;
    ServiceRegistry registry;
    Store store;
    UserTable users;
    WriteGate gate;
    // Built from members declared above it, so it must stay after them. Its users pointer stays
    // null unless start loads a users file.
    SessionShared shared{store, registry, options, nullptr, gate};
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::thread ioThread;
    std::uint16_t port = 0;

    struct Slot {
        std::string peerHost;
        std::unique_ptr<Session> session;
        std::thread thread;
        // Set by the session thread once run returns and read by the accept handler and stop,
        // which hold no lock the thread takes, hence atomic.
        std::atomic<bool> done{false};
    };
    std::mutex mutex;
    std::list<std::unique_ptr<Slot>> slots;
    int nextId = 1;
    // Set once by stop under mutex. The accept handler checks it under the same lock, so no
    // session starts after stop has taken the slot list.
    bool stopped = false;
    bool listening = false;

    Impl(ServerOptions o, ServiceRegistry r) : options(std::move(o)), registry(std::move(r)), store(options.store) {}

    // Caller holds mutex. Each finished thread is joined before its slot is erased, so no
    // std::thread is destroyed while joinable.
    void reapLocked() {
        for (auto it = slots.begin(); it != slots.end();) {
            if ((*it)->done) {
                (*it)->thread.join();
                it = slots.erase(it);
            } else {
                ++it;
            }
        }
    }

    void accept() {
        acceptor.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
            if (ec) {
                // operation_aborted comes from stop closing the acceptor and ends the loop. Any
                // other error is logged and accepting goes on.
                if (ec != asio::error::operation_aborted) {
                    log(LogLevel::Warn, "accept: " + ec.message());
                    accept();
                }
                return;
            }
            std::lock_guard lock(mutex);
            reapLocked();
            if (stopped) return;
            std::error_code pec;
            const auto remote = socket.remote_endpoint(pec);
            // If the endpoint cannot be read, every such connection counts against the single
            // address "?".
            const std::string peerHost = pec ? std::string("?") : remote.address().to_string();
            const std::string peer = pec ? peerHost : peerHost + ":" + std::to_string(remote.port());
            std::size_t fromPeer = 0;
            for (const auto& s : slots) fromPeer += s->peerHost == peerHost && !s->done;
            // The total limit is checked first. With maxSessions 256 and 256 slots left after
            // reaping, a peer with no connections is still refused.
            const char* refusal = slots.size() >= options.maxSessions ? "too many clients at once"
                                  : fromPeer >= options.maxPerPeer   ? "too many connections from this address"
                                                                     : nullptr;
            if (refusal) {
                // The client reads this as the answer to its join.
                log(LogLevel::Warn, std::string("connection from ") + peer + " refused: " + refusal);
                wire::Reply rep;
                rep.error = atmi::TPELIMIT;
                rep.detail = refusal;
                const std::string frame = wire::encodeReply(rep);
                ::send(socket.native_handle(), frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                std::error_code ignored;
                socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                socket.close(ignored);
                accept();
                return;
            }
            socket.set_option(asio::ip::tcp::no_delay(true));
            // Hands the descriptor to Session, so the asio socket no longer closes it.
            const int fd = socket.release();
            auto slot = std::make_unique<Slot>();
            slot->peerHost = peerHost;
            slot->session = std::make_unique<Session>(fd, nextId++, peer, shared);
            // The raw pointer stays valid because the list owns the slot until its thread has been
            // joined.
            Slot* s = slot.get();
            slot->thread = std::thread([s] {
                s->session->run();
                s->done = true;
            });
            slots.push_back(std::move(slot));
            accept();
        });
    }
};

Server::Server(ServerOptions options, ServiceRegistry registry)
    : d_(std::make_unique<Impl>(std::move(options), std::move(registry))) {}

Server::~Server() { stop(); }

bool Server::start(std::string& error) {
    const ServerOptions& o = d_->options;
    asio::ip::address address;
    try {
        // Only literal addresses pass; a host name such as "localhost" throws and is refused.
        address = asio::ip::make_address(o.host);
    } catch (const std::exception& e) {
        error = "cannot listen on " + o.host + ": not an IP address";
        return false;
    }
    if (!o.usersFile.empty()) {
        if (!d_->users.load(o.usersFile, error)) return false;
        d_->shared.users = &d_->users;
    } else if (!address.is_loopback()) {
        error = "listening on " + o.host + ", which other machines can reach, needs authentication: give --users FILE";
        return false;
    } else {
        log(LogLevel::Warn, "authentication is off (no --users file): anyone on this machine can join, with the "
                            "administrator role");
    }
    if (!address.is_loopback())
        log(LogLevel::Warn, "listening on " + o.host + ": connections are not encrypted, so passwords and data "
                            "cross the network in clear; reach the server through a TLS tunnel or a VPN");
    if (!d_->store.prepare(error)) return false;
    struct stat st {};
    // Any group or other permission bit warns. Mode 0644 gives 044, which is non-zero, so the log
    // shows "644".
    if (::stat(o.store.path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
        log(LogLevel::Warn, "the database " + o.store.path + " may be read by other users of this machine (mode " +
                                mode + "); chmod 600 it and its -wal and -shm files");
    }
    try {
        asio::ip::tcp::endpoint ep(address, o.port);
        d_->acceptor.open(ep.protocol());
        d_->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        d_->acceptor.bind(ep);
        d_->acceptor.listen();
        // With port 0 the system picks a free port; this reads which one it chose.
        d_->port = d_->acceptor.local_endpoint().port();
    } catch (const std::exception& e) {
        error = "cannot listen on " + d_->options.host + ":" + std::to_string(d_->options.port) + ": " + e.what();
        return false;
    }
    d_->accept();
    // The accept is armed first so io.run has work and does not return at once.
    d_->ioThread = std::thread([this] { d_->io.run(); });
    d_->listening = true;
    return true;
}

std::uint16_t Server::port() const { return d_->port; }

std::string Server::address() const { return d_->options.host + ":" + std::to_string(d_->port); }

void Server::stop() {
    {
        std::lock_guard lock(d_->mutex);
        if (d_->stopped) return;
        d_->stopped = true;
    }
    // The acceptor is closed on its own io thread. That cancels the pending accept, and io.run
    // returns once no work is left, so the join below ends.
    asio::post(d_->io, [this] {
        std::error_code ec;
        d_->acceptor.close(ec);
    });
    if (d_->ioThread.joinable()) d_->ioThread.join();
    std::list<std::unique_ptr<Impl::Slot>> slots;
    {
        std::lock_guard lock(d_->mutex);
        // Once stopped is set no slot is added, so the swapped-out list holds every session.
        slots.swap(d_->slots);
    }
    std::size_t open = 0;
    for (auto& s : slots) open += !s->done;
    d_->gate.close();  // writers still queued give up now, and none takes the lock any more
    // Every session is told to stop before any is joined, so they wind down in parallel.
    for (auto& s : slots) s->session->stop();
    for (auto& s : slots) s->thread.join();
    if (d_->listening)
        log(LogLevel::Info, "server stopped cleanly: " + std::to_string(open) +
                                " open connections ended, their transactions rolled back");
}

std::string defaultSchemaFile() { return std::string(ZORVIK_DB_DIR) + "/schema.sql"; }

}  // namespace server
