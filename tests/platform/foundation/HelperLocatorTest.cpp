#include "foundation/HelperLocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/NSPathUtilities.h"
#include "support/OrbentaTest.h"

namespace {

class HelperLocatorTest : public OrbentaTest {};

// The environment's path comes first, then the program's folder, then the
// build's; the build's is not looked at twice.
TEST_F(HelperLocatorTest, CandidatesComeFromTheEnvironmentTheProgramsFolderAndTheBuild) {
  const std::string folder = NSExecutableFolder();
  ASSERT_FALSE(folder.empty());
  setenv("ORBENTA_TEST_LOCATED_HELPER", "/elsewhere/helper", 1);
  EXPECT_EQ(HelperCandidates("ORBENTA_TEST_LOCATED_HELPER", "helper", "/built/helper"),
            (std::vector<std::string>{"/elsewhere/helper", folder + "/helper", "/built/helper"}));
  setenv("ORBENTA_TEST_LOCATED_HELPER", "", 1);
  EXPECT_EQ(HelperCandidates("ORBENTA_TEST_LOCATED_HELPER", "helper", folder + "/helper"),
            (std::vector<std::string>{folder + "/helper"}));
  unsetenv("ORBENTA_TEST_LOCATED_HELPER");
  EXPECT_EQ(HelperCandidates(nullptr, "helper", ""), (std::vector<std::string>{folder + "/helper"}));
}

// A helper program is the first candidate that can be run; else the error
// names every path looked at.
TEST_F(HelperLocatorTest, AProgramIsTheFirstThatRunsOrTheErrorSaysWhereItWasLooked) {
  const std::string notRunnable = sandboxRoot + "/helper";
  std::ofstream(notRunnable) << "#!/bin/sh\n";  // made without the right to run
  std::string error;
  EXPECT_EQ(FindHelperProgram({sandboxRoot + "/missing", notRunnable, "/bin/sh", "/bin/true"}, "the test helper",
                              "helper", &error),
            "/bin/sh");
  EXPECT_EQ(FindHelperProgram({sandboxRoot + "/missing", notRunnable}, "the test helper", "helper", &error), "");
  EXPECT_EQ(error, "the test helper helper was not found (looked at " + sandboxRoot + "/missing, " + notRunnable + ")");
}

// A module is loaded from the first candidate that is there (a bare name by
// the library search path), and each way it can fail says what and where.
TEST_F(HelperLocatorTest, AModuleLoadsOrSaysWhyNot) {
  const std::string missing = sandboxRoot + "/missing.so";
  const std::string notALibrary = sandboxRoot + "/text.so";
  std::ofstream(notALibrary) << "not a library";
  struct Case {
    const char* name;
    std::vector<std::string> candidates;
    const char* symbol;
    std::string error;  // its beginning; empty when it loads
  };
  const Case cases[] = {
      {"by the search path, past a missing file", {missing, "libc.so.6"}, "getpid", ""},
      {"none there", {missing, sandboxRoot + "/none.so"}, "getpid",
       "the test module m.so was not found (looked at " + missing + ", " + sandboxRoot + "/none.so)"},
      {"not a library", {notALibrary, "libc.so.6"}, "getpid",
       "the test module " + notALibrary + " could not be loaded (what it needs): "},
      {"no entry point", {"libc.so.6"}, "orbenta_no_such_entry",
       "the test module libc.so.6 has no entry point orbenta_no_such_entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    void* entry = LoadHelperModule(c.candidates, "the test module", "m.so", "what it needs", c.symbol, &error);
    EXPECT_EQ(entry != nullptr, c.error.empty()) << error;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
  }
}

}  // namespace
