/*
 * Builds the list of launch picture names from the shared constants, with a level's three guide
 * pages first and the fixed pictures after them.
 */
#include "framework/LaunchPictures.h"

namespace LaunchPictures {

// Level 2, page 3 gives "2guide3.jpg"; neither value is checked.
std::string guidePage(long level, long page) {
  return std::to_string(level) + "guide" + std::to_string(page) + ".jpg";
}

std::vector<std::string> names(long level) {
  std::vector<std::string> pictures;
  // Pages 1 to 3 are always added, so the list holds 3 + 5 + 8 + 9 = 25 names.
  for (long page = 1; page <= 3; ++page) pictures.push_back(guidePage(level, page));
  pictures.insert(pictures.end(), kTabIcons.begin(), kTabIcons.end());
  pictures.insert(pictures.end(), kHomeGridIcons.begin(), kHomeGridIcons.end());
  for (const char* name : {kLargePlaceholder, kHomeTitle, kDot, kCurrentDot, kMenuLeft, kMenuRight, kLoadFail,
                           kLoadFailHighlighted, kPlayBadge}) {
    pictures.emplace_back(name);
  }
  return pictures;
}

}  // namespace LaunchPictures
