#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP end the program the way its own quit does, on
// the main run loop: the signal handler only writes the signal's number into
// a pipe, and a thread that reads the pipe posts `onSignal` to the main run
// loop (it runs once the loop turns). A second signal of a kind already
// received ends the process at once, as it would without a handler.
namespace TerminationSignals {

// Installs the handlers, once per process; false when the pipe or a handler
// could not be made (the signals then end the process as before).
bool install(std::function<void(int signal)> onSignal);

}  // namespace TerminationSignals
