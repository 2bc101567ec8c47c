#include "server.h"

#include "log.h"
#include "session.h"

#include <asio.hpp>

#include <list>
#include <mutex>
#include <thread>

namespace server {

struct Server::Impl {
    ServerOptions options;
    ServiceRegistry registry;
    Store store;
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::thread ioThread;
    std::uint16_t port = 0;

    struct Slot {
        std::unique_ptr<Session> session;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::mutex mutex;
    std::list<std::unique_ptr<Slot>> slots;
    int nextId = 1;
    bool stopped = false;

    Impl(ServerOptions o, ServiceRegistry r) : options(std::move(o)), registry(std::move(r)), store(options.store) {}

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
                if (ec != asio::error::operation_aborted) {
                    log(LogLevel::Warn, "accept: " + ec.message());
                    accept();
                }
                return;
            }
            std::lock_guard lock(mutex);
            reapLocked();
            if (stopped) return;
            if (slots.size() >= options.maxSessions) {
                log(LogLevel::Warn, "too many sessions; connection refused");
                accept();
                return;
            }
            socket.set_option(asio::ip::tcp::no_delay(true));
            const int fd = socket.release();
            auto slot = std::make_unique<Slot>();
            slot->session = std::make_unique<Session>(fd, nextId++, store, registry);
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
    if (!d_->store.prepare(error)) return false;
    try {
        asio::ip::tcp::endpoint ep(asio::ip::make_address(d_->options.host), d_->options.port);
        d_->acceptor.open(ep.protocol());
        d_->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        d_->acceptor.bind(ep);
        d_->acceptor.listen();
        d_->port = d_->acceptor.local_endpoint().port();
    } catch (const std::exception& e) {
        error = "cannot listen on " + d_->options.host + ":" + std::to_string(d_->options.port) + ": " + e.what();
        return false;
    }
    d_->accept();
    d_->ioThread = std::thread([this] { d_->io.run(); });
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
    asio::post(d_->io, [this] {
        std::error_code ec;
        d_->acceptor.close(ec);
    });
    if (d_->ioThread.joinable()) d_->ioThread.join();
    std::list<std::unique_ptr<Impl::Slot>> slots;
    {
        std::lock_guard lock(d_->mutex);
        slots.swap(d_->slots);
    }
    for (auto& s : slots) s->session->stop();
    for (auto& s : slots) s->thread.join();
}

std::string defaultSchemaFile() { return std::string(ZORVIK_DB_DIR) + "/schema.sql"; }

}  // namespace server
