/*
 * Tests findBareIfMacros on small sources given as text, and then on the project's own sources.
 * The first test's table pairs each snippet with the lines of the ifs it should report. The second
 * shows that a macro counts only when its definition, which may sit in another source, has an if
 * outside braces. The third reads every .cpp and .h file under the listed folders and turns each
 * finding into a failure that names its place.
 */
#include "style/BareIfMacroCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Case {
  const char* name;
  const char* source;
  // Line numbers start at 1 and count every newline, including those inside comments and literals.
  std::vector<int> lines;  // the lines of the ifs found
};

std::vector<int> foundLines(const std::vector<SourceText>& sources) {
  std::vector<int> lines;
  for (const BareIfMacro& m : findBareIfMacros(sources)) lines.push_back(m.line);
  return lines;
}

}  // namespace

TEST(BareIfMacroCheckTest, FindsATestMacroAsTheLoneBodyOfAnIf) {
  const Case cases[] = {
      {"an if on one line",
       "  for (const auto& c : cases) {\n"
       "    if (present.count(c.address)) EXPECT_EQ(sourceFor(c.address), c.before);\n"
       "  }\n",
       {2}},
      {"a message after the macro",
       "if (c.by.x != 0) EXPECT_NEAR(offset.x, before.x - c.by.x, 0.5) << \"moved\";\n",
       {1}},
      {"an else-if", "if (a) {\n  f();\n} else if (b) ASSERT_TRUE(c);\n", {3}},
      {"a condition over lines, the macro on the next", "if (a &&\n    (b || c))\n  EXPECT_TRUE(d);\n", {1}},
      {"if constexpr", "if constexpr (kind == 1) EXPECT_EQ(a, b);\n", {1}},
      {"behind loop heads", "if (a) for (int i : v) while (i--) EXPECT_GT(i, 0);\n", {1}},
      {"behind an attribute", "if (a) [[likely]] EXPECT_TRUE(a);\n", {1}},
      {"one if in another", "if (a)\n  if (b) EXPECT_TRUE(c);\n", {2}},
      {"lines counted past comments and literals",
       "/* one\n two */ const char* s = R\"x(three\n)\" four\n)x\"; char q = '\"';\n"
       "auto t = \"a\\\"b\\\n\"; int n = 1'000;\nif (n) EXPECT_EQ(n, 1000);\n",
       {7}},
      {"a brace on the if's line, the macro in it", "if (a) {\n  EXPECT_TRUE(b);\n}\n", {}},
      {"an else-if with braces", "if (a) {\n} else if (b) {\n  ASSERT_TRUE(c) << \"why\";\n}\n", {}},
      {"an else after the macro takes the if's", "if (a) EXPECT_TRUE(b);\nelse EXPECT_FALSE(c);\n", {}},
      {"a lone else", "if (a) {\n} else EXPECT_TRUE(b);\n", {}},
      {"a loop alone", "for (int i : v) EXPECT_GT(i, 0);\nwhile (a) ASSERT_TRUE(b);\n", {}},
      {"a switch or do with their own statement",
       "if (a) switch (b) { default: EXPECT_TRUE(c); }\n"
       "if (a) do EXPECT_TRUE(c); while (0);\n",
       {}},
      {"ordinary code",
       "if (a) return EXPECT_VALUE;\nif (a) f(EXPECT_TRUE);\nif (a) g(b);\nif (a) Expect_true(b);\n",
       {}},
      {"comments and literals",
       "// if (a) EXPECT_TRUE(b);\n/* if (a) EXPECT_TRUE(b); */\n"
       "auto s = \"if (a) EXPECT_TRUE(b);\";\nauto r = R\"(if (a) EXPECT_TRUE(b);)\";\n",
       {}},
      {"words ending in if", "elif (a) EXPECT_TRUE(b);\nmy_if (a) EXPECT_TRUE(b);\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(foundLines({{"a.cpp", c.source}}), c.lines);
  }
}

// The sources' own macros count where they end in an if, wherever they are defined.
TEST(BareIfMacroCheckTest, FindsTheSourcesOwnMacrosThatHideAnIf) {
  // CHECK_OR_RETURN's body continues past a backslash-newline and has an if outside braces.
  // SAFE_CHECK's if sits inside braces and CALL has no if, so neither of them counts.
  const SourceText defines{"Checks.h",
                           "#define CHECK_OR_RETURN(x) \\\n  switch (0) case 0: default: if (x) ; else return\n"
                           "#define SAFE_CHECK(x) do { if (!(x)) fail(); } while (0)\n"
                           "#define CALL(f) (f)()\n"};
  // Uses.cpp is lexed in the first pass because "defined" contains "define". Its directive begins
  // with if, not define, so it adds no macro and is no if among the tokens.
  const SourceText uses{"Uses.cpp",
                        "if (a) CHECK_OR_RETURN(b);\nif (a) SAFE_CHECK(b);\nif (a) CALL(g);\n"
                        "#if defined(X)\nif (a) CALL(h);\n#endif\n"};
  EXPECT_EQ(findBareIfMacros({defines, uses}), (std::vector<BareIfMacro>{{"Uses.cpp", 1, "CHECK_OR_RETURN"}}));
}

// Every source of the project: a test macro alone under an if makes GCC warn (-Wdangling-else).
TEST(BareIfMacroCheckTest, NoSourceHasATestMacroUnderAnIfWithoutBraces) {
  namespace fs = std::filesystem;
  const fs::path root = ORBENTA_SOURCE_DIR;
  std::vector<SourceText> sources;
  for (const char* folder : {"bench", "demo", "platform", "resources", "src", "tests"}) {
    // A folder that is missing is skipped instead of failing the test.
    if (!fs::is_directory(root / folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
      // The file is read in binary, so the text, and with it each reported line, is exactly what
      // the file holds.
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      sources.push_back({path.lexically_relative(root).string(), text.str()});
    }
  }
  // Guards against a wrong root, because with no sources the loop below would pass without looking
  // at anything.
  ASSERT_GT(sources.size(), 100u) << "the sources were not found under " << root;
  for (const BareIfMacro& m : findBareIfMacros(sources)) {
    // Each finding becomes its own failure in path:line form, so all of them are listed in one
    // run.
    ADD_FAILURE() << m.path << ":" << m.line << ": " << m.macro << " is the only statement of an if without braces "
                  << "(it hides an if/else of its own: GCC warns of an ambiguous else); put braces round it";
  }
}
