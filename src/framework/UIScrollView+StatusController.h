#pragma once

#include <memory>

class UIScrollView;
class XBScrollViewStatusController;

// Gives every scroll view a status controller. The scroll view keeps its
// controller for its own life; the controller does not keep the scroll view.
namespace UIScrollView_StatusController {

// Makes a new status controller for the scroll view and attaches it,
// replacing any earlier one. Answers the new controller.
std::shared_ptr<XBScrollViewStatusController> addStatusController(const std::shared_ptr<UIScrollView>& scrollView);
// The attached controller, or nullptr.
std::shared_ptr<XBScrollViewStatusController> statusController(UIScrollView& scrollView);
std::shared_ptr<XBScrollViewStatusController> statusController(const std::shared_ptr<UIScrollView>& scrollView);

}  // namespace UIScrollView_StatusController
