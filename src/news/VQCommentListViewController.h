#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDTableBaseViewController.h"
#include "uikit/UITextField.h"

class NSError;
class ProgressHUD;
class RUVKModel;
class UIButton;
class UIView;
class VQCommentModel;
class XBListFetcher;

// The readers' comments on one item, paged by the id of the last comment
// held, with pull-to-refresh and infinite scrolling, and an input bar along
// the bottom: a logged-in user's "发送" posts the field's text and loads the
// first page again; without a user it leads to the log-in screen. While the
// screen shows, the keyboard manager keeps the field above the keyboard and
// a touch outside the field closes the keyboard.
class VQCommentListViewController : public KDTableBaseViewController, public UITextFieldDelegate {
 public:
  VQCommentListViewController() = default;
  // Takes off the progress overlay of a load still running.
  ~VQCommentListViewController() override;

  static constexpr const char* kCellIdentifier = "VQCommentCell";

  // The item commented on: its mid is sent as "aid" and "id", its name shows
  // in the title. Set before the view loads.
  const std::shared_ptr<RUVKModel>& obj() const { return obj_; }
  void setObj(std::shared_ptr<RUVKModel> obj) { obj_ = std::move(obj); }

  // The loader (made on first use): "conmmentlist.php" of the API base, page
  // size 10 (never sent), items read as VQCommentModel.
  std::shared_ptr<XBListFetcher> listFetcher();
  const std::shared_ptr<UIView>& critiqueView() const { return critiqueView_; }
  const std::shared_ptr<UITextField>& textField() const { return textField_; }
  const std::shared_ptr<UIButton>& sendButton() const { return sendButton_; }
  // Width of a comment's text in a row: the view's width at load minus 30.
  double contentWidth() const { return contentWidth_; }
  // Whether a post is in flight.
  bool isSending() const { return sending_; }

  // The first page ("aid") under a progress overlay.
  void freshList();
  // The next page ("aid" and the last comment's "id").
  void loadMore();
  // The "发送" button: checks the text and the user, then posts.
  void sendMess();
  // The height of a row: its text measured in Arial 15 with 4 points between
  // lines within contentWidth × 280, plus 45; 45 for a row the list does not hold.
  double getTheHeight(long row);
  // The comment of a row in the loader's current list, or nullptr.
  std::shared_ptr<VQCommentModel> commentAtIndex(long row);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // UITableViewDataSource and UITableViewDelegate:
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override { return 1; }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override;

 private:
  void dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore, const std::shared_ptr<NSError>& error);
  void sendTapped(const std::shared_ptr<NSObject>& sender);
  static void switchKeyboardManagerOn();

  std::shared_ptr<RUVKModel> obj_;
  std::shared_ptr<XBListFetcher> listFetcher_;
  std::shared_ptr<UIView> critiqueView_;
  std::shared_ptr<UITextField> textField_;
  std::shared_ptr<UIButton> sendButton_;
  std::weak_ptr<ProgressHUD> overlay_;
  double contentWidth_ = 0;
  bool sending_ = false;
};
