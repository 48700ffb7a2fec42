#pragma once

#include <memory>
#include <string>

class PhotoBrowser;
class UIViewController;

// What shows in front of the application's screens, and how a person leaves
// it: the terminal's "back" and Escape in the window both close it here.
namespace InFront {

// The frontmost controller presented from the application window's root (the
// root itself when nothing is presented); nullptr without a window.
std::shared_ptr<UIViewController> presentedController();

// The photo browser in front of the windows that show, if any.
std::shared_ptr<PhotoBrowser> photoBrowser();

// Leaves what is in front the way a person does: an alert or action sheet by
// the button that declines (UITestDriver::cancelDialog; one without stays), a
// full-screen video by its 完成, a share sheet by its 取消, a popup by a tap on
// its shade, the photo browser by its 完成, a panel a screen shows over itself
// (PanelInFront) as a touch beside it closes it, a pushed screen by the
// navigation bar's back button, a screen shown over the others by its 取消. A full-screen video whose controls
// are hidden is left once they come back, until fullScreenDeadline (run-loop
// time). Main thread; answers what the terminal says ("" when it went back).
std::string back(double fullScreenDeadline);

}  // namespace InFront
