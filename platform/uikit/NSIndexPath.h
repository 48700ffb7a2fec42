#pragma once

#include <compare>
#include <string>

// The position of a row (or item) in a sectioned list.
struct NSIndexPath {
  long section = 0;
  long row = 0;

  static NSIndexPath indexPathForRow_inSection(long row, long section) { return {section, row}; }
  std::string description() const { return "{" + std::to_string(section) + ", " + std::to_string(row) + "}"; }

  friend bool operator==(const NSIndexPath&, const NSIndexPath&) = default;
  friend auto operator<=>(const NSIndexPath&, const NSIndexPath&) = default;
};
