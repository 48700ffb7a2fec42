// The main of the benchmarks that need nothing of their own before their runs (as gtest_main
// is for tests): the main run loop on the virtual clock and a scratch sandbox, then Google
// Benchmark with the command line. A benchmark with its own main does not link it.
#include <benchmark/benchmark.h>

#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"

int main(int argc, char** argv) {
  RunLoop::main().resetForTesting();
  Sandbox::makeTemporaryRoot();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
