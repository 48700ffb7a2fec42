#pragma once

#include <string>
#include <vector>

// Logging: lines go to stderr; tests can capture them instead. Credentials
// in a line never reach either (see Log::withoutCredentials).
void NSLog(const std::string& line);

namespace Log {
// The text with every credential an address can carry hidden: the value of a
// "password" or "pwd" query item becomes "****", as does the password of a
// URL's "user:password@".
std::string withoutCredentials(const std::string& text);

// While a capture is active, lines are kept (and not printed) so tests can read them.
void beginCapture();
std::vector<std::string> endCapture();
// The lines captured so far, without ending the capture.
std::vector<std::string> captured();
}  // namespace Log
