// Every picture the application asks for by name is in the resources at 1x
// and at 2x (the same size in points), and shows something.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "foundation/NSBundle.h"
#include "foundation/Sandbox.h"
#include "framework/LaunchPictures.h"
#include "graphics/UIImage.h"

namespace {

namespace fs = std::filesystem;

const std::string& resources() {
  static const std::string dir = NSBundle::mainBundle().resourcePath();
  return dir;
}

// The picture names the application's sources ask for: every text with a
// picture's extension, every name handed to imageNamed, and every text that
// names a picture of the resources (the names kept in tables, as the tabs').
std::set<std::string> namesInSources() {
  const fs::path sources = fs::path(resources()) / ".." / "src";
  std::set<std::string> stems;
  for (const auto& entry : fs::directory_iterator(resources())) {
    const std::string file = entry.path().filename().string();
    const auto dot = file.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string ext = file.substr(dot);
    if (ext != ".png" && ext != ".jpg" && ext != ".gif") continue;  // sounds, sources, information
    std::string stem = file.substr(0, dot);
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) stem.resize(stem.size() - 3);
    stems.insert(stem);
  }
  const std::regex literal(R"re("([A-Za-z0-9_.@-]+)")re");
  const std::regex named(R"re(imageNamed\("([^"]+)"\))re");
  const std::regex picture(R"re(^[A-Za-z0-9_-]+\.(png|jpg|gif)$)re");
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(sources)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string code = text.str();
    for (auto it = std::sregex_iterator(code.begin(), code.end(), named); it != std::sregex_iterator(); ++it)
      names.insert((*it)[1].str());
    for (auto it = std::sregex_iterator(code.begin(), code.end(), literal); it != std::sregex_iterator(); ++it) {
      const std::string s = (*it)[1].str();
      if (std::regex_match(s, picture) || stems.count(s)) names.insert(s);
    }
  }
  return names;
}

// Whether the bitmap shows something: not wholly clear, not one flat colour.
bool showsSomething(const UIImage& image) {
  bool ink = false, varied = false;
  const uint32_t first = image.pixelAt(0, 0);
  for (int y = 0; y < image.pixelHeight(); ++y) {
    for (int x = 0; x < image.pixelWidth(); ++x) {
      const uint32_t p = image.pixelAt(x, y);
      ink = ink || (p >> 24) > 0;
      varied = varied || p != first;
    }
  }
  return ink && varied;
}

TEST(ArtworkTest, EveryPictureTheApplicationNamesIsThereAtBothScalesAndShowsSomething) {
  std::set<std::string> names = namesInSources();
  // Names made while the application runs: the pictures the launch reads
  // ahead (the first-run guide's pages among them) at every screen level, and
  // the inline emoticon.
  for (int level = 1; level <= 4; ++level)
    for (const auto& name : LaunchPictures::names(level)) names.insert(name);
  names.insert("002.gif");
  // A few the test must find in the sources (tables and plain calls alike).
  for (const char* known : {"main_normal", "tabbar_share", "QRCodeTopLeft", "ewm.png", "defaultimg", "hpit"})
    EXPECT_TRUE(names.count(known)) << known << " was not found in the sources";
  ASSERT_GT(names.size(), 60u);

  for (const auto& name : names) {
    SCOPED_TRACE(name);
    std::string stem = name, ext;
    if (const auto dot = name.rfind('.'); dot != std::string::npos) {
      stem = name.substr(0, dot);
      ext = name.substr(dot);
    } else {
      for (const char* e : {".png", ".jpg", ".gif"}) {
        if (FileUtil::exists(FileUtil::join(resources(), stem + e))) ext = e;
      }
    }
    ASSERT_FALSE(ext.empty()) << "no picture at all";
    auto one = UIImage::imageWithContentsOfFile(FileUtil::join(resources(), stem + ext));
    auto two = UIImage::imageWithContentsOfFile(FileUtil::join(resources(), stem + "@2x" + ext));
    ASSERT_TRUE(one) << "no 1x picture";
    ASSERT_TRUE(two) << "no 2x picture";
    EXPECT_EQ(two->scale(), 2);
    EXPECT_EQ(one->size(), two->size()) << "both scales of the same size in points";
    EXPECT_TRUE(showsSomething(*one)) << "the 1x picture is blank";
    EXPECT_TRUE(showsSomething(*two)) << "the 2x picture is blank";
  }
}

}  // namespace
