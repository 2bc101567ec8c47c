// Blocking frame I/O on a connected stream socket, with deadlines.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace wire {

enum class IoStatus {
    Ok,
    Closed,    // the peer closed the connection (at a frame boundary)
    Timeout,   // the deadline passed
    Error,     // a socket error or a connection cut inside a frame
    TooLarge,  // the length prefix exceeds kMaxFrame
};

using Clock = std::chrono::steady_clock;

// Writes all bytes before the deadline.
IoStatus writeAll(int fd, std::string_view bytes, Clock::time_point deadline);
// Reads one frame's content (the length prefix removed) before the deadline.
IoStatus readFrame(int fd, std::string& content, Clock::time_point deadline);

// Reads frames from one connection through a buffer, so that a small frame costs one read
// and bytes that arrive early (the start of the next frame) are kept for the next call.
class FrameReader {
public:
    // Reads one frame's content. expectWait: nothing is likely to be there yet (a reply just
    // asked for), so wait before reading instead of trying first. maxFrame: the largest
    // content accepted (0: the protocol's largest); a longer one gives TooLarge.
    IoStatus read(int fd, std::string& content, Clock::time_point deadline, bool expectWait = false,
                  std::uint32_t maxFrame = 0);
    // The length announced by the last frame header read (for a TooLarge report).
    std::uint32_t lastLength() const { return lastLength_; }
    // Bytes read and not yet taken (after TooLarge: the header and the start of its content).
    std::size_t buffered() const { return end_ - start_; }
    // Forgets buffered bytes (the connection was closed or replaced).
    void reset() { start_ = end_ = 0; }

private:
    std::string buffer_;  // bytes start_ .. end_ are read and not yet taken
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::uint32_t lastLength_ = 0;
};

// Opens a TCP connection to host:port, giving up at the deadline. Returns the descriptor
// or -1 with errno set (ETIMEDOUT on timeout); *why, when given, gets the reason in words
// (a host name that does not resolve is told as such, not as an unreachable host).
int connectTcp(const std::string& host, std::uint16_t port, Clock::time_point deadline, std::string* why = nullptr);

// Parses "//host:port" or "host:port" (the monitor's address form). False when malformed.
bool parseAddress(std::string_view address, std::string& host, std::uint16_t& port);

const char* ioStatusText(IoStatus s);

}  // namespace wire
