#pragma once

#include <string>

#include "support/OrbentaTest.h"

// The log-in form filled with the demo portal's user, from the home page's
// right bar button, until the form has closed (logged in).
inline constexpr const char* kOrbentaDemoLogIn =
    "tapimage menu-button-right.png\n"
    "until 用户名\n"
    "tap 用户名\n"
    "type lanvey\n"
    "tap 密码\n"
    "type demo123\n"
    "tap 登录\n"
    "until not VQLoginViewController\n";

// Closes the first-run guide of a fresh sandbox as a person does: two swipes
// to its last page, then a tap on it. Until then it covers every screen.
inline constexpr const char* kOrbentaCloseGuide = "scroll right\nscroll right\ntapat 160 300\n";

// The launch pictures of a second run have gone.
inline constexpr const char* kOrbentaLaunchPicturesGone = "until not VQStartView\n";

// Runs the orbenta program built beside the test program, in a sandbox of
// the test, with commands as its input.
class ProgramTest : public OrbentaTest {
 protected:
  // The orbenta program beside this test program in the build folder.
  static std::string programPath();
  // A whole file ("" when it cannot be read).
  static std::string readAll(const std::string& path);
  // Runs the program with the commands as its input (and `arguments`,
  // apart at spaces, after its own); answers its exit status (-1 when a
  // signal ended it) and fills out with what it printed (its errors go to
  // sandboxRoot/err.txt). It runs without a window, whatever desktop the
  // tests run on.
  int run(const std::string& commands, std::string& out, const std::string& arguments = "");
  // Whether a wait of the program (`until`) ran out: what it waited for
  // never came.
  static bool anUntilRanOut(const std::string& out) { return out.find(" after 60 s\n") != std::string::npos; }
};
