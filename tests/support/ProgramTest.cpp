#include "support/ProgramTest.h"

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string ProgramTest::programPath() {
  char buffer[PATH_MAX] = {};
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
  // The limit only stops a program that hangs: a run waits for what it needs
  // (each `until` a minute at most), however busy the machine.
  const std::string command =
      "env -u ORBENTA_SERVER_ROOT -u ORBENTA_SETTINGS_FILE ASAN_OPTIONS=detect_leaks=0 timeout 240 '" + programPath() +
      "' --headless --sandbox '" + sandboxRoot + "/app' " + arguments + " < '" + input + "' > '" + output + "' 2> '" +
      sandboxRoot + "/err.txt'";
  const int status = std::system(command.c_str());
  out = readAll(output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
