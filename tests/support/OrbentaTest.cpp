#include "support/OrbentaTest.h"

#include <filesystem>

#include "foundation/Sandbox.h"
#include "net/HTTPRequestOperation.h"
#include "net/Reachability.h"

void OrbentaTest::SetUp() {
  RunLoop::main().resetForTesting();
  Reachability::resetForTesting();
  sandboxRoot = Sandbox::makeTemporaryRoot();
}

void OrbentaTest::TearDown() {
  HTTPRequestOperation::cancelAllInFlightOperationsForTesting();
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

void OrbentaTest::settle(double seconds) {
  RunLoop::main().runUntil([] { return false; }, seconds);
}
