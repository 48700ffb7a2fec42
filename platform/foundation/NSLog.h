#pragma once

#include <string>
#include <vector>

// Logging: lines go to stderr; tests can capture them instead.
void NSLog(const std::string& line);

namespace Log {
// While a capture is active, lines are kept (and not printed) so tests can read them.
void beginCapture();
std::vector<std::string> endCapture();
// The lines captured so far, without ending the capture.
std::vector<std::string> captured();
}  // namespace Log
