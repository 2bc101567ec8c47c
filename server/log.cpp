/*
 * Writes timestamped, level-tagged lines to standard error and, when set, to a sink. log drops
 * events above the threshold and builds the line without the lock. It then writes the line and
 * calls the sink under one mutex, so lines from concurrent threads never interleave and the sink
 * is never swapped mid-call.
 */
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
std::function<void(std::string_view)> g_sink;

void appendEscaped(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xf]);
        } else {
            out.push_back(ch);
        }
    }
}
}  // namespace

std::string clip(std::string_view value, std::size_t max) {
    if (value.size() <= max) return std::string(value);
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xc0) == 0x80) --cut;  // not inside a character
    return std::string(value.substr(0, cut)) + "...[" + std::to_string(value.size()) + " bytes]";
}

void setLogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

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
    // A threshold of Info (2) drops Debug (3) events and keeps Error through Info.
    if (static_cast<int>(level) > g_level.load()) return;
    static const char* names[] = {"ERROR", "WARN", "INFO", "DEBUG"};
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    char head[64];
    std::snprintf(head, sizeof head, "%s.%03d %-5s ", stamp, static_cast<int>(ms), names[static_cast<int>(level)]);
    std::string line = head;
    appendEscaped(line, text);
    // The sink runs while the mutex is held, so it must not call log itself.
    std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
    if (g_sink) g_sink(line);
}

}  // namespace server
