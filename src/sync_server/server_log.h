#pragma once
// The server's log: where its lines go, and how text from outside enters
// them. A line never holds a secret (passphrase, token, code, password).

#include <functional>
#include <string>
#include <string_view>

namespace lumo::server {

// Callable from any thread.
using LogSink = std::function<void(const std::string& line)>;

// Lines to stderr, each after the UTC time (2026-01-31T12:00:00Z).
LogSink stderrLog();

// Text a client chose (a request's path, an e-mail address) as it goes into a
// line: printable ASCII as it is, the backslash and every other byte as
// \xHH, so no client can break a line, colour the terminal or write a line
// that looks like another request's.
std::string loggable(std::string_view text);

}  // namespace lumo::server
