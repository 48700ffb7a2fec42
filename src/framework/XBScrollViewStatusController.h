#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObject.h"
#include "foundation/Subscription.h"

class UIScrollView;
class UIView;
class XBListFetcher;

// Shows a list loader's state on the table or grid view that shows the list:
// stops the pull-to-refresh and infinite-scrolling animations, switches
// infinite scrolling on while more pages follow, writes the time of the last
// refresh under the pull-to-refresh title, and shows one of three status
// labels (no more content, empty list, load error). A label exists only
// while its text is set. Attach it with UIScrollView_StatusController.
class XBScrollViewStatusController : public NSObject {
 public:
  // initWithScrollView: the controller does not keep the scroll view alive.
  // When the scroll view already has infinite scrolling, it is switched off
  // until a reply says that more pages follow.
  explicit XBScrollViewStatusController(const std::shared_ptr<UIScrollView>& scrollView);
  static std::shared_ptr<XBScrollViewStatusController> initWithScrollView(
      const std::shared_ptr<UIScrollView>& scrollView);
  ~XBScrollViewStatusController() override;

  // The scroll view served, or nullptr once it is gone.
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_.lock(); }

  // The one operation screens call, first thing in their data-changed
  // callback, with the loadMore flag the callback received.
  void showScrollViewStatusWithListFetcher_loadMore(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore);

  // Texts of the three labels. Setting a text drops the label made from the
  // previous one.
  const std::optional<std::string>& textForContentEmpty() const { return empty_.text; }
  void setTextForContentEmpty(std::optional<std::string> text);
  const std::optional<std::string>& textForNoMoreContent() const { return noMore_.text; }
  void setTextForNoMoreContent(std::optional<std::string> text);
  const std::optional<std::string>& textForError() const { return error_.text; }
  void setTextForError(std::optional<std::string> text);

  // The three labels, made on first need from their texts (nullptr without a
  // text). Any view may be put in their place.
  std::shared_ptr<UIView> viewForContentEmpty();
  void setViewForContentEmpty(std::shared_ptr<UIView> view);
  std::shared_ptr<UIView> viewForNoMoreContent();
  void setViewForNoMoreContent(std::shared_ptr<UIView> view);
  std::shared_ptr<UIView> viewForError();
  void setViewForError(std::shared_ptr<UIView> view);

  // Whether the controller follows the scroll view's content size (while
  // the no-more label shows on a scroll view that is not a table).
  bool isRegisted() const { return isRegisted_; }

 private:
  struct Slot {
    std::optional<std::string> text;
    std::shared_ptr<UIView> view;
    bool madeFromText = false;
  };
  std::shared_ptr<UIView> viewOfSlot(Slot& slot, bool noMore);
  void setTextOfSlot(Slot& slot, std::optional<std::string> text, bool noMore);
  std::shared_ptr<UIView> makeLabel(const std::string& text, bool noMore) const;
  void hideAllStatus();
  void hideNoMoreView();
  void showNoMoreView(const std::shared_ptr<UIView>& view);
  void showCentered(const std::shared_ptr<UIView>& view);
  void placeNoMoreView();

  std::weak_ptr<UIScrollView> scrollView_;
  Slot empty_;
  Slot noMore_;
  Slot error_;
  bool isRegisted_ = false;
  Subscription contentSizeObservation_;
  // The bottom inset the no-more label added to a scroll view that is not a
  // table, given back exactly when it hides.
  double noMoreInsetTaken_ = 0;
};
