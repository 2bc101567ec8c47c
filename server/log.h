// Server log: one line per event on standard error, filtered by level.
#pragma once

#include <string_view>

namespace server {

enum class LogLevel { Error = 0, Warn = 1, Info = 2, Debug = 3 };

void setLogLevel(LogLevel level);
LogLevel logLevel();
bool parseLogLevel(std::string_view text, LogLevel& out);
void log(LogLevel level, std::string_view text);

}  // namespace server
