#include <string>

#include <gtest/gtest.h>

#include "graphics/UIImage.h"
#include "support/ProgramTest.h"

namespace {

// The orbenta program with real pages (it shares this program's display).
class OrbentaEngineProgramTest : public ProgramTest {};

// The program's answer to the n-th (from 1) command that starts with `command`:
// what it said and the screen after it.
std::string answerTo(const std::string& out, const std::string& command, int occurrence = 1) {
  std::size_t at = 0;
  for (int seen = 0; seen < occurrence; ++seen) {
    at = out.find("> " + command, seen == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "";
  }
  const auto end = out.find("=== end ===", at);
  return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The article page shows the demo article; a link the page does not have is
// refused; a tap on its first picture opens the photo browser there.
TEST_F(OrbentaEngineProgramTest, TheArticlePageShowsThePageAndTakesTaps) {
  const std::string png = sandboxRoot + "/article.png";
  std::string out;
  const int status =
      run("scroll right\nscroll right\ntapat 160 300\n"  // the first run's guide
          "push 12 台风预警\n"
          "alert 1\n"
          "until aid=12 \"新能源公交车全面上线\"\n"  // the page and its title
          "until not (loading)\n"                    // its pictures too
          "png " +
              png +
              "\n"
              "page link 没有这个链接\n"
              "page finish\n"
              "page click 160 270\n"
              "until photo browser 1 / 3\n"
              "quit\n",
          out);
  EXPECT_EQ(status, 0) << readAll(sandboxRoot + "/err.txt");
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  EXPECT_NE(out.find("/wap/showplay.php?aid=12 \"新能源公交车全面上线\""), std::string::npos) << out;
  EXPECT_NE(out.find("refused: not found: no link of the page shows 没有这个链接"), std::string::npos) << out;
  EXPECT_NE(out.find("the page loads by itself"), std::string::npos) << out;
  // At its own size (or still loading its picture, on a busy machine).
  const std::string click = answerTo(out, "page click");
  EXPECT_NE(click.find("photo browser 1 / 3 "), std::string::npos) << out;
  EXPECT_EQ(click.find("zoom"), click.find("zoom 1.00x")) << out;
  EXPECT_NE(out.find("written " + png), std::string::npos) << out;
  EXPECT_TRUE(UIImage::imageWithContentsOfFile(png));
}

}  // namespace
