// Many transfers started at once (a launch list or a screen of thousands of
// pictures): only a bounded number run together, so the process's file
// descriptors stay few; every transfer still completes, once.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NSError.h"
#include "foundation/Sandbox.h"
#include "net/HTTPRequestOperation.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"

namespace {

// Descriptors the process has open now.
std::size_t manyTransfersOpenDescriptors() {
  std::size_t count = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) ++count;
  return count;
}

class ManyTransfersTest : public OrbentaTest {
 protected:
  TestPortal portal;
};

TEST_F(ManyTransfersTest, ThousandsStartedAtOnceKeepDescriptorsBoundedAndAllComplete) {
  constexpr int kTransfers = 200;
  // Sockets and files of the running transfers, the portal's own sockets, and
  // a margin: far below one socket and one file per transfer started.
  constexpr std::size_t kDescriptorBound = 128;
  portal.replyBinary("/many.bin", std::string(64, 'x'));
  portal.hold("/many.bin");
  const std::string folder = FileUtil::join(Sandbox::temporaryDirectory(), "many");
  ASSERT_TRUE(FileUtil::createDirectories(folder));
  const std::size_t before = manyTransfersOpenDescriptors();

  std::vector<int> successes(kTransfers, 0), failures(kTransfers, 0);
  std::vector<std::shared_ptr<HTTPRequestOperation>> operations;
  for (int i = 0; i < kTransfers; ++i) {
    HTTPRequest request;
    request.method = "GET";
    request.URLString = portal.url("/many.bin");
    auto operation = std::make_shared<HTTPRequestOperation>(std::move(request));
    operation->setOutputFilePath(FileUtil::join(folder, std::to_string(i)));
    operation->setCompletionBlockWithSuccess_failure(
        [&successes, i](const std::shared_ptr<HTTPRequestOperation>&, const nlohmann::json*) { ++successes[i]; },
        [&failures, i](const std::shared_ptr<HTTPRequestOperation>&, const std::shared_ptr<NSError>&) {
          ++failures[i];
        });
    operations.push_back(operation);
    operation->start();
  }
  ASSERT_TRUE(portal.waitForRequests("/many.bin", 8));
  // The portal holds every reply: the transfers on the wire and those
  // waiting their turn stay as they are, turn after turn.
  std::size_t most = 0;
  for (int i = 0; i < 20; ++i) {
    loop().runOnce();
    most = std::max(most, manyTransfersOpenDescriptors());
  }
  EXPECT_LT(most - std::min(most, before), kDescriptorBound);

  portal.release("/many.bin");
  ASSERT_TRUE(waitFor([&] {
    return std::count(successes.begin(), successes.end(), 1) + std::count(failures.begin(), failures.end(), 1) ==
           kTransfers;
  }));
  ASSERT_TRUE(waitUntilIdle());
  for (int i = 0; i < kTransfers; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(successes[i], 1);
    ASSERT_EQ(failures[i], 0);
    std::string written;
    ASSERT_TRUE(FileUtil::readFile(FileUtil::join(folder, std::to_string(i)), written));
    ASSERT_EQ(written.size(), 64u);
  }
}

// A transfer cancelled while it waits for its turn never runs and reports
// the cancellation once; the others go on.
TEST_F(ManyTransfersTest, ATransferCancelledWhileWaitingNeverRuns) {
  constexpr int kTransfers = 64;
  portal.replyBinary("/wait.bin", "ok");
  portal.hold("/wait.bin");
  std::vector<int> successes(kTransfers, 0), failures(kTransfers, 0);
  std::vector<std::shared_ptr<HTTPRequestOperation>> operations;
  for (int i = 0; i < kTransfers; ++i) {
    HTTPRequest request;
    request.method = "GET";
    request.URLString = portal.url("/wait.bin?n=" + std::to_string(i));
    auto operation = std::make_shared<HTTPRequestOperation>(std::move(request));
    operation->setCompletionBlockWithSuccess_failure(
        [&successes, i](const std::shared_ptr<HTTPRequestOperation>&, const nlohmann::json*) { ++successes[i]; },
        [&failures, i](const std::shared_ptr<HTTPRequestOperation>&, const std::shared_ptr<NSError>& error) {
          if (error && error->code() == NSURLErrorCancelled) ++failures[i];
        });
    operations.push_back(operation);
    operation->start();
  }
  ASSERT_TRUE(portal.waitForRequests("/wait.bin", 8));
  operations.back()->cancel();  // the last one started still waits its turn
  portal.release("/wait.bin");
  ASSERT_TRUE(waitFor([&] { return std::count(successes.begin(), successes.end(), 1) == kTransfers - 1; }));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(failures.back(), 1);
  EXPECT_EQ(successes.back(), 0);
  EXPECT_EQ(portal.requestCount("/wait.bin"), static_cast<std::size_t>(kTransfers - 1))
      << "the cancelled transfer was never sent";
}

}  // namespace
