// The photo album keeps every picture saved into it and never writes over a
// file already there: one the user put in, or one another process saved at
// the same moment.

#include "media/PhotoAlbum.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSError.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"
#include "support/OrbentaTest.h"
#include "support/RunningProgram.h"

namespace {

constexpr int kSavesPerProcess = 6;
constexpr const char* kSaverRootVariable = "ORBENTA_TEST_ALBUM_SAVER_ROOT";

// A picture of one colour, so that two pictures' files tell them apart.
std::shared_ptr<UIImage> pictureOfShade(std::uint32_t shade) {
  return std::make_shared<UIImage>(4, 3, std::vector<std::uint32_t>(12, 0xff000000u | shade), 1.0);
}

std::string fileContents(const std::string& path) {
  std::string contents;
  FileUtil::readFile(path, contents);
  return contents;
}

// Every file in the album folder, by name.
std::set<std::string> albumFileNames() {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(PhotoAlbum::albumDirectory(), ec)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class PhotoAlbumTest : public OrbentaTest {
 protected:
  void TearDown() override {
    PhotoAlbum::resetForTesting();
    OrbentaTest::TearDown();
  }

  // Saves the picture and turns the loop until it has answered.
  std::string save(const std::shared_ptr<UIImage>& image, std::shared_ptr<NSError>* error = nullptr) {
    bool answered = false;
    std::string kept;
    PhotoAlbum::saveImage_completion(image, [&](const std::string& path, const std::shared_ptr<NSError>& e) {
      answered = true;
      kept = path;
      if (error) *error = e;
    });
    EXPECT_TRUE(waitFor([&] { return answered; }));
    return kept;
  }
};

// Pictures the user keeps in the album stay as they are: a save takes the
// first name after them, and the next saves the names after that.
TEST_F(PhotoAlbumTest, ASaveTakesTheNextFreeNameAndLeavesTheUsersFilesAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> usersFiles;
    std::vector<std::string> savedNames;  // of three saves
  };
  const Case cases[] = {
      {"empty album", {}, {"IMG_0001.png", "IMG_0002.png", "IMG_0003.png"}},
      {"the user's picture at the third number", {"IMG_0003.png"}, {"IMG_0004.png", "IMG_0005.png", "IMG_0006.png"}},
      {"a gap before the user's pictures",
       {"IMG_0001.png", "IMG_0004.png"},
       {"IMG_0005.png", "IMG_0006.png", "IMG_0007.png"}},
      {"other files of the user's",
       {"notes.txt", "IMG_0002.jpg", ".IMG_0001.png.backup"},
       {"IMG_0001.png", "IMG_0002.png", "IMG_0003.png"}},
  };
  std::uint32_t shade = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileUtil::removeItem(PhotoAlbum::albumDirectory());
    ASSERT_TRUE(FileUtil::createDirectories(PhotoAlbum::albumDirectory()));
    for (const auto& name : c.usersFiles) {
      ASSERT_TRUE(FileUtil::writeFileAtomically(FileUtil::join(PhotoAlbum::albumDirectory(), name), "user's " + name));
    }
    std::set<std::string> expected(c.usersFiles.begin(), c.usersFiles.end());
    for (const auto& name : c.savedNames) {
      const auto picture = pictureOfShade(shade++);
      const std::string path = save(picture);
      EXPECT_EQ(path, FileUtil::join(PhotoAlbum::albumDirectory(), name));
      EXPECT_EQ(fileContents(path), UIImagePNGRepresentation(picture));
      expected.insert(name);
    }
    for (const auto& name : c.usersFiles) {
      EXPECT_EQ(fileContents(FileUtil::join(PhotoAlbum::albumDirectory(), name)), "user's " + name) << name;
    }
    // Nothing else: no temporary file is left.
    EXPECT_EQ(albumFileNames(), expected);
  }
}

// A save that cannot keep its picture says so and leaves nothing behind.
TEST_F(PhotoAlbumTest, ASaveThatCannotBeKeptFails) {
  struct Case {
    const char* name;
    bool denied;
    bool picture;
    bool folderIsAFile;
  };
  const Case cases[] = {
      {"access denied", true, true, false},
      {"no picture", false, false, false},
      {"the album cannot be made", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileUtil::removeItem(PhotoAlbum::albumDirectory());
    if (c.folderIsAFile) {
      ASSERT_TRUE(FileUtil::writeFileAtomically(PhotoAlbum::albumDirectory(), "in the way"));
    }
    PhotoAlbum::setAccessDenied(c.denied);
    std::shared_ptr<NSError> error;
    EXPECT_EQ(save(c.picture ? pictureOfShade(7) : nullptr, &error), "");
    EXPECT_TRUE(error);
    if (!c.folderIsAFile) {
      EXPECT_TRUE(albumFileNames().empty());
    }
    PhotoAlbum::setAccessDenied(false);
  }
}

// Two processes on one sandbox saving at once: every save is kept under a
// name of its own, and the user's picture stays. Each process is this test
// program again, running only PhotoAlbumSaver below.
TEST_F(PhotoAlbumTest, TwoProcessesSavingAtOnceKeepEverySave) {
  ASSERT_TRUE(FileUtil::createDirectories(PhotoAlbum::albumDirectory()));
  const std::string usersPicture = FileUtil::join(PhotoAlbum::albumDirectory(), "IMG_0003.png");
  ASSERT_TRUE(FileUtil::writeFileAtomically(usersPicture, "the user's picture"));

  // Both wait on one pipe and start together when it is closed.
  int start[2];
  ASSERT_EQ(pipe2(start, O_CLOEXEC), 0);
  struct Saver {
    std::unique_ptr<ChildProcess> process;
    std::string output;
  };
  Saver savers[2];
  for (int i = 0; i < 2; ++i) {
    savers[i].output = sandboxRoot + "/saver" + std::to_string(i) + ".txt";
    const int out = open(savers[i].output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    ChildProcess::Launch launch =
        ThisTestProgram("PhotoAlbumSaver.*", {std::string(kSaverRootVariable) + "=" + sandboxRoot,
                                              "ORBENTA_TEST_ALBUM_SAVER_SHADE=" + std::to_string(0x100 * (i + 1))});
    launch.descriptors = {{start[0], STDIN_FILENO}, {out, STDOUT_FILENO}};
    std::string error;
    savers[i].process = ChildProcess::start(launch, &error);
    close(out);
    ASSERT_TRUE(savers[i].process) << error;
  }
  close(start[0]);
  close(start[1]);

  std::set<std::string> kept;
  for (const auto& saver : savers) {
    const int status = saver.process->wait();
    const std::string output = fileContents(saver.output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    std::istringstream lines(output);
    int saves = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("kept ", 0) != 0) continue;
      ++saves;
      const std::string path = line.substr(5);
      EXPECT_TRUE(kept.insert(path).second) << "kept twice: " << path;
    }
    EXPECT_EQ(saves, kSavesPerProcess) << output;
  }
  EXPECT_EQ(fileContents(usersPicture), "the user's picture");
  EXPECT_EQ(kept.size(), 2u * kSavesPerProcess);
  std::set<std::string> expected{"IMG_0003.png"};
  for (const auto& path : kept) expected.insert(std::filesystem::path(path).filename().string());
  EXPECT_EQ(albumFileNames(), expected);
  // Each file holds what the process that kept it saved: one of its pictures.
  std::set<std::string> contents;
  for (const auto& path : kept) contents.insert(fileContents(path));
  EXPECT_EQ(contents.size(), 2u * kSavesPerProcess);
}

// One saving process of the test above (skipped when run on its own): waits
// for its start, saves its pictures into the album of the sandbox it is
// given and prints the path of each picture kept.
class PhotoAlbumSaver : public PhotoAlbumTest {};

TEST_F(PhotoAlbumSaver, SavesItsPicturesWhenStarted) {
  const char* root = std::getenv(kSaverRootVariable);
  const char* shadeText = std::getenv("ORBENTA_TEST_ALBUM_SAVER_SHADE");
  if (!root || !shadeText) GTEST_SKIP() << "one process of PhotoAlbumTest.TwoProcessesSavingAtOnceKeepEverySave";
  Sandbox::setRoot(root);
  char byte;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }
  const auto shade = static_cast<std::uint32_t>(std::strtoul(shadeText, nullptr, 10));
  for (int i = 0; i < kSavesPerProcess; ++i) {
    const std::string path = save(pictureOfShade(shade + static_cast<std::uint32_t>(i)));
    if (!path.empty()) std::printf("kept %s\n", path.c_str());
  }
  std::fflush(stdout);
}

}  // namespace
