#pragma once

#include <string>

#include "support/OrbentaTest.h"

// The log-in form filled with the demo portal's user, from the home page's
// right bar button.
inline constexpr const char* kOrbentaDemoLogIn =
    "tapimage menu-button-right.png\n"
    "wait 1\n"
    "tap 用户名\n"
    "type lanvey\n"
    "tap 密码\n"
    "type demo123\n"
    "tap 登录\n";

// Runs the orbenta program built beside the test program, in a sandbox of
// the test, with commands as its input.
class ProgramTest : public OrbentaTest {
 protected:
  // The orbenta program beside this test program in the build folder.
  static std::string programPath();
  // A whole file ("" when it cannot be read).
  static std::string readAll(const std::string& path);
  // Runs the program with the commands as its input; answers its exit status
  // and fills out with what it printed (its errors go to sandboxRoot/err.txt).
  int run(const std::string& commands, std::string& out, const std::string& arguments = "");
};
