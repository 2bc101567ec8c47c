// Server log: one line per event on standard error, filtered by level.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace server {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

void setLogLevel(LogLevel level);
LogLevel logLevel();
bool parseLogLevel(std::string_view text, LogLevel& out);
// Writes one line. Control characters in text are written escaped (\n, \r, \t, \xNN), so
// that no text can start a line of its own.
void log(LogLevel level, std::string_view text);
// A value from a client, cut to at most max bytes (at a character boundary) with the full
// length noted, for a log line.
std::string clip(std::string_view value, std::size_t max = 200);
// Sends the log's lines (without the line end) to sink as well (tests); an empty one stops.
void setLogSink(std::function<void(std::string_view line)> sink);

}  // namespace server
