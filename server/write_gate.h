// The database's write lock as a queue: writers (a transaction from begin to its end, or a
// writing call outside one) are let in one at a time in the order they asked, each waiting
// at most until its own deadline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace server {

class WriteGate {
public:
    using Clock = std::chrono::steady_clock;

    struct Holder {
        int session = 0;
        Clock::time_point since{};
    };

    // Waits for the lock until the deadline. False on timeout, with who held it then.
    bool acquire(int session, Clock::time_point deadline, Holder& heldBy) {
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = next_++;
        queue_.push_back(ticket);
        const bool got = changed_.wait_until(lock, deadline, [&] { return !held_ && queue_.front() == ticket; });
        if (!got) {
            heldBy = holder_;
            for (auto it = queue_.begin(); it != queue_.end(); ++it)
                if (*it == ticket) {
                    queue_.erase(it);
                    break;
                }
            changed_.notify_all();  // the one behind may be first now
            return false;
        }
        queue_.pop_front();
        held_ = true;
        holder_ = {session, Clock::now()};
        return true;
    }

    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
            holder_ = {};
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::uint64_t> queue_;
    std::uint64_t next_ = 0;
    bool held_ = false;
    Holder holder_;
};

}  // namespace server
