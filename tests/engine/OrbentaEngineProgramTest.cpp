#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "graphics/UIImage.h"
#include "support/OrbentaTest.h"

namespace {

std::string engineProgramPath() {
  char buffer[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return (std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n))).parent_path() / "orbenta").string();
}

std::string engineProgramReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The orbenta program with real pages, driven by its commands (it shares this
// program's display).
class OrbentaEngineProgramTest : public OrbentaTest {
 protected:
  int run(const std::string& commands, std::string& out) {
    const std::string input = sandboxRoot + "/commands.txt";
    const std::string output = sandboxRoot + "/out.txt";
    std::ofstream(input) << commands;
    const std::string command = "env -u ORBENTA_SERVER_ROOT -u ORBENTA_SETTINGS_FILE ASAN_OPTIONS=detect_leaks=0 timeout 120 '" +
                                engineProgramPath() + "' --sandbox '" + sandboxRoot + "/app' < '" + input + "' > '" +
                                output + "' 2> '" + sandboxRoot + "/err.txt'";
    const int status = std::system(command.c_str());
    out = engineProgramReadAll(output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// The article page shows the demo article; a tap on its first picture opens
// the photo browser there and a link the page does not have is refused.
TEST_F(OrbentaEngineProgramTest, TheArticlePageShowsThePageAndTakesTaps) {
  const std::string png = sandboxRoot + "/article.png";
  std::string out;
  const int status = run("push 12 台风预警\n"
                         "alert 1\n"
                         "wait 2\n"
                         "png " + png + "\n"
                         "page link 没有这个链接\n"
                         "page finish\n"
                         "page click 160 270\n"
                         "wait 1\n"
                         "quit\n",
                         out);
  EXPECT_EQ(status, 0) << engineProgramReadAll(sandboxRoot + "/err.txt");
  EXPECT_NE(out.find("/wap/showplay.php?aid=12 \"新能源公交车全面上线\""), std::string::npos) << out;
  EXPECT_NE(out.find("refused: not found: no link of the page shows 没有这个链接"), std::string::npos) << out;
  EXPECT_NE(out.find("the page loads by itself"), std::string::npos) << out;
  EXPECT_NE(out.find("photo browser 1 / 3"), std::string::npos) << out;
  // (The first run's guide covers the screen; the page's pixels are checked in-process.)
  EXPECT_NE(out.find("written " + png), std::string::npos) << out;
  EXPECT_TRUE(UIImage::imageWithContentsOfFile(png));
}

}  // namespace
