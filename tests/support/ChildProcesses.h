#pragma once

// The processes this one (or another) started that still run (zombies left
// out), read from /proc: the benchmarks count the media helpers' memory with them.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// The text of a file under /proc, "" when it cannot be read: the process may
// end while it is read (a stream would throw then).
inline std::string readProcFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return text;
}

inline std::vector<int> runningChildProcesses(int of = getpid()) {
  std::vector<int> children;
  const std::string self = std::to_string(of);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = readProcFile(entry.path() / "stat");
    // The name in parentheses may hold spaces: the fields follow the last ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size()) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string state, parent;
    fields >> state >> parent;
    if (parent == self && state != "Z") children.push_back(std::stoi(name));
  }
  return children;
}
