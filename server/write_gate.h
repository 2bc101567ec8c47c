// The database's write lock as a queue: writers (a transaction from begin to its end, or a
// writing call outside one) are let in one at a time in the order they asked, each waiting
// at most until its own deadline. A release wakes only the writer whose turn it is.
#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

namespace server {

class WriteGate {
public:
    using Clock = std::chrono::steady_clock;

    struct Holder {
        int session = 0;
        Clock::time_point since{};
    };

    // Waits for the lock until the deadline. False on timeout or when the gate was closed,
    // with who held it then.
    bool acquire(int session, Clock::time_point deadline, Holder& heldBy) {
        std::unique_lock lock(mutex_);
        if (closed_) return false;
        if (!held_ && waiting_.empty()) return take(session);
        waiting_.emplace_back();
        const auto me = std::prev(waiting_.end());
        const bool got =
            me->turn.wait_until(lock, deadline, [&] { return closed_ || (!held_ && waiting_.begin() == me); }) &&
            !closed_;
        const bool wasFirst = waiting_.begin() == me;
        waiting_.erase(me);
        if (!got) {
            heldBy = holder_;
            if (wasFirst && !held_ && !waiting_.empty()) waiting_.front().turn.notify_one();
            return false;
        }
        return take(session);
    }

    // Turns every waiter away, now and later (the server is stopping).
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        for (Waiter& w : waiting_) w.turn.notify_one();
    }

    bool closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        holder_ = {};
        if (!waiting_.empty()) waiting_.front().turn.notify_one();
    }

private:
    struct Waiter {
        std::condition_variable turn;
    };

    bool take(int session) {
        held_ = true;
        holder_ = {session, Clock::now()};
        return true;
    }

    mutable std::mutex mutex_;
    std::list<Waiter> waiting_;
    bool held_ = false;
    bool closed_ = false;
    Holder holder_;
};

}  // namespace server
