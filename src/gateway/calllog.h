// The gateway's call log, the transport error texts and the stage descriptions.
#pragma once

#include <QString>

namespace TGloble {

// Appends one line "yyyy-mm-dd hh:mm:ss <address> <service>  <text>" to
// ./log/<yyyymm>.txt under the current directory, creating both when missing. The file is
// opened and closed for every line. A line that cannot be written is reported on the
// process's warning channel; it never interrupts the request being logged.
void AppendLogLine(const QString& address, const QString& service, const QString& text);

// The text of the transport's current error number with " [错误码：n]" appended; empty for
// a number outside 0-26.
QString TuxErrorText();
QString TuxErrorText(int errorNumber);

// The description of a transport stage from tsm_error_message (error_id 100000 + stage),
// read at PUBAddr with the log on; empty when there is none.
QString LookupErrorDesc(int stage);

}  // namespace TGloble
