/*
 * Keeps one status controller per scroll view as an attached value under a single fixed key. Each
 * add builds a fresh controller from the scroll view, so a second add replaces the first. Reading
 * answers nullptr for a null scroll view or when nothing was attached.
 */
#include "framework/UIScrollView+StatusController.h"

#include "framework/XBScrollViewStatusController.h"
#include "uikit/UIScrollView.h"

namespace {
constexpr const char* kStatusControllerKey = "XBScrollViewStatusController";
}

namespace UIScrollView_StatusController {

std::shared_ptr<XBScrollViewStatusController> addStatusController(const std::shared_ptr<UIScrollView>& scrollView) {
  if (!scrollView) return nullptr;
  auto controller = XBScrollViewStatusController::initWithScrollView(scrollView);
  scrollView->setAssociatedValue(kStatusControllerKey, controller);
  return controller;
}

std::shared_ptr<XBScrollViewStatusController> statusController(UIScrollView& scrollView) {
  // associatedValueAs yields a pointer to the stored shared_ptr; the copy returned here shares
  // ownership with the attachment.
  if (auto* held = scrollView.associatedValueAs<std::shared_ptr<XBScrollViewStatusController>>(kStatusControllerKey)) {
    return *held;
  }
  return nullptr;
}

std::shared_ptr<XBScrollViewStatusController> statusController(const std::shared_ptr<UIScrollView>& scrollView) {
  return scrollView ? statusController(*scrollView) : nullptr;
}

}  // namespace UIScrollView_StatusController
