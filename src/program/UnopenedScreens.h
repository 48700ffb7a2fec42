#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIViewController;

// The screens that no screen of the application opens yet, each made as its
// usual creator makes it, so that a person (the orbenta program's "open"
// command) or a test can reach them: pushed on the root navigation
// controller. A screen joins with one line in the table of UnopenedScreens.cpp.
namespace UnopenedScreens {

using Arguments = std::vector<std::string>;
using Maker = std::function<std::shared_ptr<UIViewController>(const Arguments& arguments)>;

struct Entry {
  const char* name;   // the screen's class name
  const char* usage;  // its arguments, "" for none
  Maker make;         // nullptr for arguments it cannot take
};

// Every entry, in the order "open" lists them.
const std::vector<Entry>& entries();
// The entries as "NAME USAGE" lines.
std::string listText();

// Makes the named screen with the arguments; nullptr and a message in
// `problem` for an unknown name or arguments it cannot take.
std::shared_ptr<UIViewController> make(const std::string& name, const Arguments& arguments, std::string* problem);
// Makes it and pushes it (animated) on the root navigation controller; nullptr
// and a message when there is none or the screen cannot be made.
std::shared_ptr<UIViewController> open(const std::string& name, const Arguments& arguments, std::string* problem);

}  // namespace UnopenedScreens
