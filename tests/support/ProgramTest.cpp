/*
 * Runs the orbenta program found beside the test executable, with a commands file as its input and
 * its printed output captured in the test's sandbox. run() writes the commands, starts a
 * RunningProgram that waits for the program to end, and reads the output file only after that
 * object has been destroyed.
 */
#include "support/ProgramTest.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/RunningProgram.h"
#include "support/Watchdog.h"

std::string ProgramTest::programPath() {
  char buffer[PATH_MAX] = {};
  // The buffer is zeroed, so the byte held back stays a terminator. An unreadable link gives "",
  // and the program then fails to start.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return (std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n))).parent_path() / "orbenta").string();
}

std::string ProgramTest::readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int ProgramTest::run(const std::string& commands, std::string& out, const std::string& arguments) {
  const std::string input = sandboxRoot + "/commands.txt";
  const std::string output = sandboxRoot + "/out.txt";
  std::ofstream(input) << commands;
  RunningProgramOptions options;
  std::istringstream words(arguments);
  // The words are added after the default "--headless", so every run stays windowless. For
  // example, "--x y" adds two arguments.
  for (std::string word; words >> word;) options.arguments.push_back(word);
  options.inputFile = input;
  options.outputFile = output;
  int status = -1;
  {
    RunningProgram program(programPath(), sandboxRoot + "/app", sandboxRoot + "/err.txt", options);
    // The limit only stops a program that hangs: a run waits for what it needs
    // (each `until` a minute at most), however busy the machine.
    status = program.waitForExit(kProgramRunWatchdogSeconds);
  }
  // The file is read only once the inner scope has destroyed the program object, so nothing is
  // still writing to it.
  out = readAll(output);
  return status;
}
