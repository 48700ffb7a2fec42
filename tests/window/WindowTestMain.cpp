// The desktop window's tests: one program with a display server of its own
// (a private Xvfb, wide and tall enough for the screen at scale 2 either way up), whatever DISPLAY
// the person running it has, so nothing shows or moves on their desktop.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "foundation/Sandbox.h"
#include "uikit/PrivateDisplay.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const std::string scratch = Sandbox::makeTemporaryRoot();
  std::string error;
  if (!PrivateDisplay::begin(scratch, &error, "1200x1400x24") || !PrivateDisplay::finish(&error)) {
    std::fprintf(stderr, "no display server for the window's tests: %s\n", error.c_str());
    return 1;
  }
  const int status = RUN_ALL_TESTS();
  PrivateDisplay::end();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return status;
}
