/*
 * Builds application screens by name from a fixed table, each entry pairing a screen name with its
 * usage and a maker that reads the command's words into the model objects the screen is normally
 * given. make finds the entry and calls its maker; a maker returns null for arguments it cannot
 * use, and make turns that into a usage message. open makes the screen the same way and pushes it
 * onto the window's root navigation controller. listText prints the table for help. The live
 * player's maker turns the main run loop until the portal's channel list answers.
 */
#include "program/UnopenedScreens.h"

#include <cstdint>
#include <cstdlib>

#include "broadcast/VQBroadcastViewController.h"
#include "broadcast/VQLiveListViewController.h"
#include "broadcast/VQLivePlayerViewController.h"
#include "broadcast/VQPagedVideoViewController.h"
#include "broadcast/VQTabedLiveViewController.h"
#include "broadcast/VQVodGridShowViewController.h"
#include "foundation/RunLoop.h"
#include "news/LMListViewController.h"
#include "news/NQLMGridViewController.h"
#include "news/VQCommentListViewController.h"
#include "news/VQNewsListViewController.h"
#include "news/VQOtherViewController.h"
#include "news/VQPagePicViewController.h"
#include "news/VQTJProListViewController.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCHTTPClient.h"
#include "portal/RUVKModel.h"
#include "portal/VQLiveObj.h"
#include "shell/AppDelegate.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIWindow.h"

namespace {

using UnopenedScreens::Arguments;

// A column news list on a new column record, as the home page makes one:
// LMID [TITLE] [NTYPE].
std::shared_ptr<UIViewController> unopenedNewsList(const Arguments& arguments) {
  // An empty argument list, or an empty LMID, is refused.
  if (arguments.empty() || arguments[0].empty()) return nullptr;
  auto column = std::make_shared<RUVKModel>();
  column->mid = arguments[0];
  auto list = std::make_shared<VQNewsListViewController>();
  list->setModel(column);
  if (arguments.size() > 1) list->setColTitle(arguments[1]);
  // NTYPE must read fully as a base-10 integer: "3" sets type 3, while "3x" refuses the whole
  // screen.
  if (arguments.size() > 2) {
    char* end = nullptr;
    const long type = std::strtol(arguments[2].c_str(), &end, 10);
    if (!end || *end != '\0') return nullptr;
    list->setNType(type);
  }
  return list;
}

// The comments on an item, as the article page opens them: ID [NAME...]
// (the name's words joined by spaces).
std::shared_ptr<UIViewController> unopenedCommentList(const Arguments& arguments) {
  if (arguments.empty() || arguments[0].empty()) return nullptr;
  auto item = std::make_shared<RUVKModel>();
  item->mid = arguments[0];
  if (arguments.size() > 1) {
    std::string name = arguments[1];
    // The name's words are joined again with single spaces, so ID 7 with words "Top" and "story"
    // names the item "Top story".
    for (std::size_t i = 2; i < arguments.size(); ++i) name += " " + arguments[i];
    item->name = name;
  }
  auto list = std::make_shared<VQCommentListViewController>();
  list->setObj(item);
  return list;
}

// The other-services pager of a column under a second title: LMID TITLE...
// (the title's words joined by spaces).
std::shared_ptr<UIViewController> unopenedOtherPager(const Arguments& arguments) {
  // At least LMID and one word of the title are required.
  if (arguments.size() < 2 || arguments[0].empty()) return nullptr;
  std::string title = arguments[1];
  for (std::size_t i = 2; i < arguments.size(); ++i) title += " " + arguments[i];
  auto pager = std::make_shared<VQOtherViewController>();
  pager->setLmid(arguments[0]);
  pager->setCusTitle(title);
  return pager;
}

// The on-demand grid of a column, as the sub-column list makes it: ID TITLE
// (the title's words joined by spaces).
std::shared_ptr<UIViewController> unopenedVodGrid(const Arguments& arguments) {
  // As for the pager, an ID and at least one title word are needed, and the title becomes the
  // column record's name.
  if (arguments.size() < 2 || arguments[0].empty()) return nullptr;
  auto column = std::make_shared<RUVKModel>();
  column->mid = arguments[0];
  std::string title = arguments[1];
  for (std::size_t i = 2; i < arguments.size(); ++i) title += " " + arguments[i];
  column->name = title;
  auto grid = std::make_shared<VQVodGridShowViewController>();
  grid->setModel(column);
  return grid;
}

// The live player screen of a channel of the portal's channel list, as the
// channel list makes it: ID [TYPE]. The list is asked for at once (the loop
// turns until it answers, at most 10 s); an unknown channel is refused.
std::shared_ptr<UIViewController> unopenedLivePlayer(const Arguments& arguments) {
  // Takes one or two words. TYPE must be a whole integer, so "12 3" gives type 3, while "12 x" or
  // an empty TYPE is refused.
  if (arguments.empty() || arguments.size() > 2 || arguments[0].empty()) return nullptr;
  long type = 0;
  if (arguments.size() == 2) {
    char* end = nullptr;
    type = std::strtol(arguments[1].c_str(), &end, 10);
    if (!end || *end != '\0' || arguments[1].empty()) return nullptr;
  }
  struct Lookup {
    bool done = false;
    std::shared_ptr<VQLiveObj> channel;
  };
  // The lookup is shared with the completion, so whichever of the two finishes last still holds
  // it.
  auto lookup = std::make_shared<Lookup>();
  const std::string id = arguments[0];
  FCHTTPClient_News::liveListWithCompletion(
      *FCHTTPClient::sharedClient(),
      [lookup, id](std::optional<RUVKModelList<VQLiveObj>> channels, std::shared_ptr<NSError>) {
        // done is set first, so every answer ends the wait, including a failed list or one without
        // the ID. In those cases channel stays null and the screen is refused.
        lookup->done = true;
        if (!channels) return;
        for (const auto& channel : *channels) {
          if (channel && channel->mid == id) {
            lookup->channel = channel;
            return;
          }
        }
      });
  // The main loop is turned here so the portal's reply can be delivered before this function goes
  // on.
  RunLoop::main().runUntil([lookup] { return lookup->done; });
  if (!lookup->channel) return nullptr;
  auto screen = std::make_shared<VQLivePlayerViewController>();
  screen->setLiveObj(lookup->channel);
  // The parsed long is narrowed to a 32-bit channel type.
  screen->setChanneltype(static_cast<std::int32_t>(type));
  return screen;
}

// Screens that take no arguments: any word at all refuses them.
template <class Screen>
std::shared_ptr<UIViewController> unopenedPlain(const Arguments& arguments) {
  return arguments.empty() ? std::make_shared<Screen>() : nullptr;
}

}  // namespace

// Built once. Each entry holds a name, a usage (empty for none) and a maker, and the entries are
// listed in this order.
const std::vector<UnopenedScreens::Entry>& UnopenedScreens::entries() {
  static const std::vector<Entry> table = {
      {"LMListViewController", "", unopenedPlain<LMListViewController>},
      {"NQLMGridViewController", "", unopenedPlain<NQLMGridViewController>},
      {"VQBroadcastViewController", "", unopenedPlain<VQBroadcastViewController>},
      {"VQCommentListViewController", "ID [NAME]", unopenedCommentList},
      {"VQLiveListViewController", "", unopenedPlain<VQLiveListViewController>},
      {"VQLivePlayerViewController", "ID [TYPE]", unopenedLivePlayer},
      {"VQNewsListViewController", "LMID [TITLE] [NTYPE]", unopenedNewsList},
      {"VQOtherViewController", "LMID TITLE", unopenedOtherPager},
      {"VQPagePicViewController", "", unopenedPlain<VQPagePicViewController>},
      {"VQPagedVideoViewController", "", unopenedPlain<VQPagedVideoViewController>},
      {"VQTJProListViewController", "", unopenedPlain<VQTJProListViewController>},
      {"VQTabedLiveViewController", "", unopenedPlain<VQTabedLiveViewController>},
      {"VQVodGridShowViewController", "ID TITLE", unopenedVodGrid},
  };
  return table;
}

std::string UnopenedScreens::listText() {
  std::string text;
  for (const auto& entry : entries()) {
    text += std::string("  ") + entry.name;
    // An empty usage adds nothing, giving a line such as "  LMListViewController".
    if (*entry.usage) text += std::string(" ") + entry.usage;
    text += "\n";
  }
  return text;
}

std::shared_ptr<UIViewController> UnopenedScreens::make(const std::string& name, const Arguments& arguments,
                                                        std::string* problem) {
  for (const auto& entry : entries()) {
    if (name != entry.name) continue;
    // A missing maker counts as a refusal. For example, "VQOtherViewController" with only "5"
    // reports "usage: open VQOtherViewController LMID TITLE".
    auto screen = entry.make ? entry.make(arguments) : nullptr;
    if (!screen && problem) *problem = std::string("usage: open ") + entry.name + " " + entry.usage;
    return screen;
  }
  // A name matching no entry is reported as unknown. A null problem pointer skips every report.
  if (problem) *problem = "no such screen: " + name;
  return nullptr;
}

std::shared_ptr<UIViewController> UnopenedScreens::open(const std::string& name, const Arguments& arguments,
                                                        std::string* problem) {
  // Opening needs the delegate's window with a navigation controller at its root. Without one,
  // nothing is made and the problem says so.
  auto app = AppDelegate::sharedDelegate();
  auto nav = app && app->window()
                 ? std::dynamic_pointer_cast<UINavigationController>(app->window()->rootViewController())
                 : nullptr;
  if (!nav) {
    if (problem) *problem = "no navigation controller";
    return nullptr;
  }
  auto screen = make(name, arguments, problem);
  // The screen is pushed, animated, only when it was made. A null result comes back with the
  // problem already filled in by make.
  if (screen) nav->pushViewController_animated(screen, true);
  return screen;
}
