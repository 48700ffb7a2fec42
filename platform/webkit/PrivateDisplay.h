#pragma once

#include <string>

// An X display of the process's own when it has none: a private Xvfb that
// picks a free display number itself (-displayfd), accepts only the clients
// holding a fresh random cookie, and ends with the process (at exit, and
// through the parent-death signal when the process dies otherwise).
namespace PrivateDisplay {

// Nothing to do when DISPLAY is set. Otherwise starts the server, writes its
// cookie into a file in `scratchFolder` and sets DISPLAY and XAUTHORITY.
// Answers false with *error set when it cannot.
bool ensure(const std::string& scratchFolder, std::string* error);

}  // namespace PrivateDisplay
