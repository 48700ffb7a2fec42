// The engine tests' program: the web engine starts once, before the first
// test, on a sandbox of the program's own (its data folders stay for the
// whole run; each test still gets a fresh sandbox of its own for the rest).
// With no DISPLAY the engine starts a private display server, which ends
// with the program. Where a decimal-comma locale is installed, the program
// runs under it (LC_NUMERIC), so the tests see numbers after the engine took
// the user's locale.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "uikit/UIWebView.h"
#include "uikit/WebEngineLoader.h"

#ifdef ORBENTA_UBSAN_SUPPRESSIONS
// Sanitized builds: the web engine's libraries call code of the program that the
// undefined-behaviour checks cannot follow (see the file).
extern "C" __attribute__((visibility("default"))) const char* __ubsan_default_options() {
  return "suppressions=" ORBENTA_UBSAN_SUPPRESSIONS;
}
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as the build does) starts no engine.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  RunLoop::main().useRealClock();
  const std::string engineRoot = Sandbox::makeTemporaryRoot();
  if (locale_t decimalComma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr)) {
    freelocale(decimalComma);
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
  }
  UIWebView::setUsesWebEngine(true);
  std::string error;
  if (!WebEngineLoader::engine(&error)) {
    std::fprintf(stderr, "the web engine did not start: %s\n", error.c_str());
    return 1;
  }
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(engineRoot, ignored);
  return status;
}
