/*
 * Runs the program with the given commands and "quit" appended, reads its stderr from the sandbox,
 * then cuts its output into steps. The cut relies on the program's markers: "> COMMAND" lines and
 * screens between the start and end lines below. after and last look steps up, returning one
 * shared empty step on a miss.
 */
#include "journeys/Journey.h"

#include <filesystem>
#include <sstream>

namespace {

const std::string kScreenStart = "=== screen ===\n";
const std::string kScreenEnd = "=== end ===\n";

// Reset on each call: a reference from an earlier miss is this same object and is cleared again.
JourneyStep& emptyStep() {
  static JourneyStep step;
  step = JourneyStep{};
  return step;
}

// Cuts the output into steps: "> COMMAND" lines open a step, the text up to
// the screen is what the program said, the screen ends at its end line.
std::vector<JourneyStep> cutIntoSteps(const std::string& out) {
  std::vector<JourneyStep> steps;
  std::istringstream lines(out);
  JourneyStep* step = nullptr;
  bool inScreen = false;
  for (std::string line; std::getline(lines, line);) {
    const std::string withEnd = line + "\n";
    // A "> " line inside a screen is screen text, not a new command.
    if (!inScreen && line.rfind("> ", 0) == 0) {
      steps.push_back({line.substr(2), "", ""});
      step = &steps.back();
      continue;
    }
    // Output before the first echoed command belongs to no step and is dropped.
    if (!step) continue;
    if (withEnd == kScreenStart) inScreen = true;
    (inScreen ? step->screen : step->said) += withEnd;
    if (withEnd == kScreenEnd) inScreen = false;
  }
  return steps;
}

}  // namespace

const JourneyStep& JourneyRun::after(const std::string& command, int occurrence) const {
  for (const auto& step : steps) {
    // Prefix match: after("tapat", 2) skips the first tapat step. An occurrence of 0 or less never
    // reaches 0 here, so it returns the empty step.
    if (step.command.rfind(command, 0) == 0 && --occurrence == 0) return step;
  }
  return emptyStep();
}

const JourneyStep& JourneyRun::last() const {
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    if (it->command != "quit") return *it;
  }
  return emptyStep();
}

// The closing quote must be followed by a newline or space, so "lanv" does not match a line
// showing "lanvey".
bool showsText(const std::string& screen, const std::string& text) {
  return screen.find(" \"" + text + "\"\n") != std::string::npos ||
         screen.find(" \"" + text + "\" ") != std::string::npos;
}

void JourneyTest::SetUp() {
  ProgramTest::SetUp();
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
}

JourneyRun JourneyTest::journey(const std::string& commands, const std::string& arguments) {
  JourneyRun run;
  run.status = ProgramTest::run(commands + "quit\n", run.out, arguments);
  run.err = readAll(sandboxRoot + "/err.txt");
  run.steps = cutIntoSteps(run.out);
  return run;
}
