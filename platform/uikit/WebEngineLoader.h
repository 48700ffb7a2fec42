#pragma once

#include <string>

class WebEngine;

// Loads the web engine module (liborbenta_webkit.so beside the program, else
// by the library search path) with dlopen and starts its engine, once per
// process, on the main thread. A process that shows no web page never loads
// it; a machine without the module or WebKit keeps everything else and gets
// the reason where a web page was wanted.
class WebEngineLoader {
 public:
  // The engine, started on the first call. nullptr when it cannot start;
  // *error (when given) then says why, and every later call answers the same.
  // Also nullptr, with lostReason(), once a started engine lost its display.
  static WebEngine* engine(std::string* error = nullptr);
  // Whether the engine runs in this process (without starting it).
  static bool isStarted();
  // Removes what a killed earlier process left in the engine's temporary
  // folder (its private display's cookie file). At start.
  static void removeLeftoverFiles();
  // Why the engine started can show no page any more ("" while it can): its
  // display has gone. The program runs on; its pages show nothing more.
  static const std::string& lostReason();
  // Tests: load this file from now on (empty: the default); forgets a failed
  // start so the next call tries again. A started engine stays.
  static void setModulePathForTesting(std::string path);
};
