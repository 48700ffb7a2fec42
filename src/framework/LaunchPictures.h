#pragma once

#include <array>
#include <string>
#include <vector>

// The pictures of the first screens: the first-run guide, the tab bar, the
// home page with its title bar, banner and load-failure picture. The screens
// take their names from here, and the launch reads these pictures ahead while
// the launch picture shows, so the two cannot name different files.
namespace LaunchPictures {

// The tab bar's icons, in the tabs' order.
inline constexpr std::array<const char*, 5> kTabIcons = {"main_normal", "news_normal", "video_normal", "hudong_normal",
                                                         "my_normal"};
// The home page's service grid's icons, in the grid's order.
inline constexpr std::array<const char*, 8> kHomeGridIcons = {
    "main_zhibo.png",    "main_active.png", "main_meishi.png", "main_pemvarin.png",
    "main_weizhang.png", "main_baoliao.png", "main_gh.png",    "main_more.png"};
// The placeholder of a banner or large picture not loaded yet.
inline constexpr const char* kLargePlaceholder = "defaultimaglarge";
// The home page's title.
inline constexpr const char* kHomeTitle = "maintoptile.png";
// A banner's page dots.
inline constexpr const char* kDot = "dot_none";
inline constexpr const char* kCurrentDot = "dot_selected";
// The home page's bar buttons.
inline constexpr const char* kMenuLeft = "menu-button-left.png";
inline constexpr const char* kMenuRight = "menu-button-right.png";
// The load-failure picture, plain and highlighted.
inline constexpr const char* kLoadFail = "velto_loadfail_bg.png";
inline constexpr const char* kLoadFailHighlighted = "velto_loadfail_bg2.png";
// The play badge over a video's picture.
inline constexpr const char* kPlayBadge = "video_playbtn_m.png";

// A page of the first-run guide (from 1) for a screen level: "<level>guide<page>.jpg".
std::string guidePage(long level, long page);
// The guide's three pages for the screen level, then every picture above.
std::vector<std::string> names(long level);

}  // namespace LaunchPictures
