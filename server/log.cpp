#include "log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace server {

namespace {
std::atomic<int> g_level{static_cast<int>(LogLevel::Info)};
std::mutex g_mutex;
}  // namespace

void setLogLevel(LogLevel level) { g_level = static_cast<int>(level); }
LogLevel logLevel() { return static_cast<LogLevel>(g_level.load()); }

bool parseLogLevel(std::string_view t, LogLevel& out) {
    if (t == "error") out = LogLevel::Error;
    else if (t == "warn") out = LogLevel::Warn;
    else if (t == "info") out = LogLevel::Info;
    else if (t == "debug") out = LogLevel::Debug;
    else return false;
    return true;
}

void log(LogLevel level, std::string_view text) {
    if (static_cast<int>(level) > g_level.load()) return;
    static const char* names[] = {"ERROR", "WARN", "INFO", "DEBUG"};
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "%s.%03d %-5s %.*s\n", stamp, static_cast<int>(ms), names[static_cast<int>(level)],
                 static_cast<int>(text.size()), text.data());
}

}  // namespace server
