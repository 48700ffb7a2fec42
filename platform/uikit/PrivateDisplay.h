#pragma once

#include <string>

// An X display of the process's own when it has none: a private Xvfb that
// picks a free display number itself (-displayfd), accepts only the clients
// holding a fresh random cookie, and ends with the process (at exit, and
// through the parent-death signal when the process dies otherwise).
namespace PrivateDisplay {

// Nothing to do when DISPLAY is set. Otherwise starts the server, with its
// cookie in a file in `scratchFolder`, and answers at once: the server comes
// up meanwhile. False with *error set when it cannot be started.
// `screen` is the server's screen: width x height x depth.
bool begin(const std::string& scratchFolder, std::string* error, const std::string& screen = "1280x1024x24");
// Waits for the server begun to listen and sets DISPLAY and XAUTHORITY.
// False with *error set when it did not come up (nothing to wait for: true).
bool finish(std::string* error);
// Ends a server begun that is no longer wanted.
void end();
// Removes the cookie files in scratchFolder of processes that have ended
// without removing theirs (killed).
void removeStaleCookies(const std::string& scratchFolder);

}  // namespace PrivateDisplay
