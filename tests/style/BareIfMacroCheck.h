#pragma once

#include <string>
#include <vector>

// A source to look through: its path (as the finding names it) and its text.
struct SourceText {
  std::string path;
  std::string text;
};

// A macro that hides an if/else, written as the lone body of an if without braces.
struct BareIfMacro {
  std::string path;
  int line = 0;  // the line of the if
  std::string macro;

  bool operator==(const BareIfMacro&) const = default;
};

// Finds each if (an else-if, an if constexpr) whose body, without braces, is a call of a macro that
// expands to an if/else: GoogleTest's EXPECT_... and ASSERT_..., and any macro the sources define
// with an if outside braces. The macro's hidden else makes GCC warn of an ambiguous else
// (-Wdangling-else), which clang leaves unsaid for an else that comes from a macro. Loop heads
// between the if and the macro count as GCC counts them; an else after the macro's statement
// takes the if's place and nothing is found. Comments, literals and directives are left out.
std::vector<BareIfMacro> findBareIfMacros(const std::vector<SourceText>& sources);
