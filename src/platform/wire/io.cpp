/*
 * Moves length-prefixed frames over a connected stream socket under a steady-clock deadline, and
 * also opens TCP connections and parses addresses. Each read and write first tries the socket with
 * MSG_DONTWAIT. It calls waitReady (poll) only when the socket would block, so every wait is
 * bounded by the time left to the deadline. readFrame reads a frame's 4-byte little-endian length
 * and content without a buffer, while FrameReader keeps a 64 KiB buffer across calls, so a reader
 * belongs to one connection and must be reset when the connection changes. The statuses tell a
 * clean close at a frame boundary apart from a cut inside a frame.
 */
#include "io.h"

#include "protocol.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wire {

namespace {

// Clamps the time left to an int for poll. A passed deadline gives 0, so poll checks readiness
// once and the caller reports Timeout; a distant deadline is capped at 1e9 ms so the cast cannot
// overflow.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000000000 ? 1000000000 : static_cast<int>(left);
}

// Waits until fd is ready for the given events; false on timeout or error (errno tells).
bool waitReady(int fd, short events, Clock::time_point deadline, bool& timedOut) {
    timedOut = false;
    for (;;) {
        pollfd p{fd, events, 0};
        const int ms = remainingMs(deadline);
        const int rc = ::poll(&p, 1, ms);
        if (rc > 0) return true;
        if (rc == 0) {
            timedOut = true;
            return false;
        }
        // EINTR restarts the poll with the timeout recomputed from the deadline, so signals do not
        // stretch the total wait.
        if (errno != EINTR) return false;
    }
}

// Fills exactly n bytes or fails. atBoundary marks a read that starts a frame: only there, and
// only before any byte arrived, does an orderly close (recv 0) or ECONNRESET count as Closed;
// otherwise the same events give Error.
IoStatus readExact(int fd, char* dst, std::size_t n, Clock::time_point deadline, bool atBoundary) {
    std::size_t got = 0;
    while (got < n) {
        // Read what is there first; wait only when nothing is.
        const ssize_t r = ::recv(fd, dst + got, n - got, MSG_DONTWAIT);
        if (r > 0) {
            got += std::size_t(r);
        } else if (r == 0) {
            return (atBoundary && got == 0) ? IoStatus::Closed : IoStatus::Error;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            bool timedOut = false;
            // The socket is polled only when recv would block; readiness loops back to recv, so a
            // spurious wakeup costs only another try.
            if (!waitReady(fd, POLLIN, deadline, timedOut)) return timedOut ? IoStatus::Timeout : IoStatus::Error;
        } else if (errno != EINTR) {
            return (atBoundary && got == 0 && errno == ECONNRESET) ? IoStatus::Closed : IoStatus::Error;
        }
    }
    return IoStatus::Ok;
}

}  // namespace

// MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE. A partial
// send advances sent and retries the rest; r == 0 or any other errno ends with Error.
IoStatus writeAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t r = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0) {
            sent += std::size_t(r);
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            bool timedOut = false;
            if (!waitReady(fd, POLLOUT, deadline, timedOut)) return timedOut ? IoStatus::Timeout : IoStatus::Error;
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        return IoStatus::Error;
    }
    return IoStatus::Ok;
}

// Reads the header as a frame boundary and then exactly len bytes. A zero length returns Ok with
// content emptied by the resize. Example: header bytes 05 00 00 00 give len 5.
IoStatus readFrame(int fd, std::string& content, Clock::time_point deadline) {
    unsigned char hdr[4];
    IoStatus s = readExact(fd, reinterpret_cast<char*>(hdr), 4, deadline, true);
    if (s != IoStatus::Ok) return s;
    const std::uint32_t len = std::uint32_t(hdr[0]) | (std::uint32_t(hdr[1]) << 8) |
                              (std::uint32_t(hdr[2]) << 16) | (std::uint32_t(hdr[3]) << 24);
    // The check comes before the resize, so a prefix above kMaxFrame never allocates.
    if (len > kMaxFrame) return IoStatus::TooLarge;
    content.resize(len);
    return len == 0 ? IoStatus::Ok : readExact(fd, content.data(), len, deadline, false);
}

IoStatus FrameReader::read(int fd, std::string& content, Clock::time_point deadline, bool expectWait,
                           std::uint32_t maxFrame) {
    // 0 or any value above kMaxFrame falls back to kMaxFrame, so the caller can only tighten the
    // protocol's limit.
    if (maxFrame == 0 || maxFrame > kMaxFrame) maxFrame = kMaxFrame;
    constexpr std::size_t kChunk = 64 * 1024;
    if (buffer_.size() < kChunk) buffer_.resize(kChunk);
    // Reads until at least `need` bytes are buffered (need <= kChunk).
    auto fill = [&](std::size_t need, bool atBoundary) {
        while (end_ - start_ < need) {
            if (start_ > 0) {  // keep the unread bytes at the front
                std::copy(buffer_.begin() + std::ptrdiff_t(start_), buffer_.begin() + std::ptrdiff_t(end_), buffer_.begin());
                end_ -= start_;
                start_ = 0;
            }
            ssize_t r = -1;
            if (!expectWait) r = ::recv(fd, buffer_.data() + end_, buffer_.size() - end_, MSG_DONTWAIT);
            // With expectWait, only the first pass skips the non-blocking try and waits first.
            // Later passes try recv first again, and an EAGAIN after the wait just loops.
            if (expectWait || (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
                expectWait = false;
                bool timedOut = false;
                if (!waitReady(fd, POLLIN, deadline, timedOut)) return timedOut ? IoStatus::Timeout : IoStatus::Error;
                r = ::recv(fd, buffer_.data() + end_, buffer_.size() - end_, MSG_DONTWAIT);
            }
            if (r > 0) {
                end_ += static_cast<std::size_t>(r);
            } else if (r == 0) {
                // Compaction has set start_ to 0, so end_ == 0 means nothing at all is buffered,
                // and Closed is reported only for a close between frames.
                return (atBoundary && end_ == 0) ? IoStatus::Closed : IoStatus::Error;
            } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                return (atBoundary && end_ == 0 && errno == ECONNRESET) ? IoStatus::Closed : IoStatus::Error;
            }
        }
        return IoStatus::Ok;
    };
    // The header read counts as a frame boundary only when nothing is left over from the previous
    // call.
    const IoStatus s = fill(4, end_ == start_);
    if (s != IoStatus::Ok) return s;
    const auto* h = reinterpret_cast<const unsigned char*>(buffer_.data() + start_);
    const std::uint32_t len = std::uint32_t(h[0]) | (std::uint32_t(h[1]) << 8) | (std::uint32_t(h[2]) << 16) |
                              (std::uint32_t(h[3]) << 24);
    // Stored before the size check so lastLength() can report the announced length after TooLarge.
    // start_ has not yet moved past the header then, so buffered() still includes it.
    lastLength_ = len;
    if (len > maxFrame) return IoStatus::TooLarge;
    start_ += 4;
    // Frames up to 32 KiB are served from the buffer; after compaction they always fit in the 64
    // KiB chunk alongside nothing else.
    if (len <= kChunk / 2) {
        const IoStatus b = fill(len, false);
        if (b != IoStatus::Ok) return b;
        content.assign(buffer_, start_, len);
        start_ += len;
        // Rewinding an emptied buffer spares the copy in the next fill.
        if (start_ == end_) reset();
        return IoStatus::Ok;
    }
    // A large frame: what is buffered starts it; the rest is read straight into place. The
    // memory grows with what arrives, not with what the length prefix claims.
    std::size_t got = std::min<std::size_t>(end_ - start_, len);
    content.assign(buffer_, start_, got);
    start_ += got;
    if (start_ == end_) reset();
    while (got < len) {
        // The target doubles with a 1 MiB floor and a cap of len, so memory follows what arrives.
        // Example: len 3 MiB with 40 KiB buffered gives targets of 1 MiB, 2 MiB and 3 MiB.
        const std::size_t target = std::min<std::size_t>(len, std::max<std::size_t>(got * 2, 1 << 20));
        content.resize(target);
        const IoStatus r = readExact(fd, content.data() + got, target - got, deadline, false);
        if (r != IoStatus::Ok) return r;
        got = target;
    }
    return IoStatus::Ok;
}

// Tries each resolved address in order with a non-blocking socket, so even the connect honours the
// deadline. The first address that connects is returned, still non-blocking and with TCP_NODELAY
// set, and the address list is freed on both paths.
int connectTcp(const std::string& host, std::uint16_t port, Clock::time_point deadline, std::string* why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &res); rc != 0 || !res) {
        if (why) *why = "host name '" + host + "' not found (" + (rc ? ::gai_strerror(rc) : "no address") + ")";
        errno = EHOSTUNREACH;
        return -1;
    }
    int lastErr = ECONNREFUSED;
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            lastErr = errno;
            continue;
        }
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        // A non-blocking connect completes in the background: writability signals the end, and
        // SO_ERROR gives the outcome.
        if (rc != 0 && errno == EINPROGRESS) {
            bool timedOut = false;
            if (waitReady(fd, POLLOUT, deadline, timedOut)) {
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                rc = err == 0 ? 0 : -1;
                errno = err;
            } else {
                // When poll itself failed, errno already holds poll's error.
                errno = timedOut ? ETIMEDOUT : errno;
                rc = -1;
            }
        }
        if (rc == 0) {
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::freeaddrinfo(res);
            return fd;
        }
        // lastErr keeps the latest address's failure, which becomes errno and *why when no address
        // connects.
        lastErr = errno;
        ::close(fd);
    }
    ::freeaddrinfo(res);
    if (why) *why = std::strerror(lastErr);
    errno = lastErr;
    return -1;
}

// The last colon splits host from port, so bracketed IPv6 works: "//[::1]:8080" gives host ::1 and
// port 8080. An empty host, or a port that is 0, above 65535 or followed by other characters, is
// rejected, and host and port are left unchanged on failure.
bool parseAddress(std::string_view a, std::string& host, std::uint16_t& port) {
    if (a.substr(0, 2) == "//") a.remove_prefix(2);
    const auto colon = a.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view h = a.substr(0, colon);
    const std::string_view p = a.substr(colon + 1);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    unsigned v = 0;
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
    if (ec != std::errc() || end != p.data() + p.size() || v == 0 || v > 65535) return false;
    host.assign(h);
    port = static_cast<std::uint16_t>(v);
    return true;
}

const char* ioStatusText(IoStatus s) {
    switch (s) {
    case IoStatus::Ok: return "ok";
    case IoStatus::Closed: return "connection closed by peer";
    case IoStatus::Timeout: return "timed out";
    case IoStatus::Error: return "connection error";
    case IoStatus::TooLarge: return "frame too large";
    }
    return "?";
}

}  // namespace wire
