#include "support/OrbentaTest.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "foundation/Sandbox.h"
#include "kits/ImageLoader.h"
#include "net/HTTPEngine.h"
#include "net/HTTPRequestOperation.h"
#include "net/Reachability.h"
#include "support/Watchdog.h"

void OrbentaTest::SetUp() {
  RunLoop::main().resetForTesting();
  Reachability::resetForTesting();
  sandboxRoot = Sandbox::makeTemporaryRoot();
}

void OrbentaTest::TearDown() {
  HTTPRequestOperation::cancelAllInFlightOperationsForTesting();
  // A picture being decoded is written into the disk cache of whichever
  // sandbox is current when it finishes: it finishes here, not in a removed
  // folder or in the next test's sandbox. The decoder needs nothing of the
  // main thread, so the run loop does not turn meanwhile.
  ImageLoader::setDecodingSuspendedForTesting(false);
  const auto limit = std::chrono::steady_clock::now() + kWatchdog;
  while (ImageLoader::pendingDecodeCountForTesting() > 0 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Reachability::resetForTesting();
  RunLoop::main().resetForTesting();
  if (!sandboxRoot.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(sandboxRoot, ec);
  }
}

bool OrbentaTest::waitFor(const std::function<bool()>& predicate, double seconds) {
  return RunLoop::main().runUntil(predicate, seconds);
}

bool OrbentaTest::isIdle(std::size_t requestsInFlight) {
  auto& loop = RunLoop::main();
  if (loop.hasPostedWork()) return false;
  const double next = loop.nextOneShotFireDate();
  if (next >= 0 && next <= loop.now()) return false;
  return HTTPRequestOperation::inFlightOperationCountForTesting() == requestsInFlight &&
         HTTPEngine::shared().activeTransferCount() == requestsInFlight &&
         ImageLoader::pendingDecodeCountForTesting() == 0;
}

bool OrbentaTest::waitUntilIdle(std::size_t requestsInFlight, double seconds) {
  return RunLoop::main().runUntil([requestsInFlight] { return isIdle(requestsInFlight); }, seconds);
}

bool OrbentaTest::waitForWorkerReleases() {
  // The worker frees what it was handed before it runs its next work.
  auto done = std::make_shared<std::atomic<bool>>(false);
  HTTPEngine::runOnWorker([done] { done->store(true); });
  return waitFor([done] { return done->load(); });
}
