#pragma once

#include <memory>
#include <string>

class UIViewController;

// Puts a note under the navigation bar of a screen whose full content comes
// later: what the screen was opened with. Used by the screens that the shell
// opens before their own screens are complete.
namespace NeighbourNote {
void show(UIViewController& controller, const std::string& text);
}  // namespace NeighbourNote
