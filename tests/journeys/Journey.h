#pragma once

#include <string>
#include <vector>

#include "support/ProgramTest.h"

// What one command of a journey brought: the command as echoed, what the
// program said to it, and the screen shown after it.
struct JourneyStep {
  std::string command;
  std::string said;
  std::string screen;
};

// A whole run of the orbenta program: its exit status, everything it wrote,
// and its output cut into steps (the first one is the screen shown at start).
struct JourneyRun {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<JourneyStep> steps;

  // The step of the n-th (from 1) command starting with `command`; an empty
  // step when there is none.
  const JourneyStep& after(const std::string& command, int occurrence = 1) const;
  // The screen after the last command before "quit".
  const JourneyStep& last() const;
  // Everything written, for failure messages.
  std::string transcript() const { return out + "\n--- stderr ---\n" + err; }
};

// Whether a screen shows a view with exactly this text (a line `... "TEXT"`).
bool showsText(const std::string& screen, const std::string& text);

// A journey: the orbenta program started on the bundled demo portal in a
// fresh sandbox, fed commands as a person types them. Journeys assert what a
// person would see on the screens the program prints.
class JourneyTest : public ProgramTest {
 protected:
  void SetUp() override;
  // Runs the commands (one a line; "quit" is added) in this test's sandbox.
  JourneyRun journey(const std::string& commands, const std::string& arguments = "");

  static constexpr const char* kCloseGuide = kOrbentaCloseGuide;
};
