/*
 * Runs the comment list of one item. A fetcher made once loads pages from "/conmmentlist.php"
 * keyed by the item's mid. ListScreen wires refreshing, paging and status views onto the table,
 * and dataChanged reloads the table when a page arrives. Row heights come from measuring each
 * comment with the font and spacing the cell uses, cached across screens. The bottom bar's button
 * runs sendMess, which checks the text and the login, posts through the HTTP client and, on
 * success, clears the field and loads the first page again; sending_ and a weak reference link the
 * reply back to a screen that may be gone.
 */
#include "news/VQCommentListViewController.h"

#include <string>

#include "account/VQLoginViewController.h"
#include "framework/ListScreen.h"
#include "framework/ProgressOverlay.h"
#include "framework/TextHeightCache.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "kits/KeyboardManager.h"
#include "news/VQCommentCell.h"
#include "portal/FCHTTPClient+Comment.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/RUVKModel.h"
#include "portal/UIColor+QELA.h"
#include "portal/VQCommentModel.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"

namespace {

// Added to each measured text height for the part of a row outside the comment text.
constexpr double kCommentListRowExtra = 45;
// Cap on the measured text, so a row is never taller than 280 plus 45, that is 325 points.
constexpr double kCommentListMeasureHeight = 280;

double commentListTextHeight(const std::string& text, double width) {
  TextStyle style;
  style.font = UIFont::fontWithName_size("Arial", 15);
  style.maxWidth = width;
  style.maxHeight = kCommentListMeasureHeight;
  style.lineSpacing = 4;
  return TextMeasure::layoutText(text, style).size.height;
}

// Kept for every comment list: the same comments come back with every page
// and every time the list is opened again.
double commentListMeasuredTextHeight(const std::string& text, double width) {
  // A function-local static, built on the first call and shared by every instance of this screen;
  // heights are looked up by text and width.
  static TextHeightCache cache(commentListTextHeight);
  return cache.heightOf(text, width);
}

}  // namespace

VQCommentListViewController::~VQCommentListViewController() { ProgressOverlay::hide(overlay_); }

std::shared_ptr<XBListFetcher> VQCommentListViewController::listFetcher() {
  // The member is passed in, so the fetcher is made once and each later call gets the same one.
  return ListScreen::listFetcher(listFetcher_, "/conmmentlist.php", 10);
}

void VQCommentListViewController::switchKeyboardManagerOn() {
  auto manager = KeyboardManager::sharedManager();
  manager->setEnable(true);
  // A tap outside the field closes the keyboard, and no toolbar is added above it.
  manager->setShouldResignOnTouchOutside(true);
  manager->setEnableAutoToolbar(false);
}

void VQCommentListViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(UIColorRGB255(239, 239, 244));
  // The full screen: the bar sits 64 points above its bottom, the bottom of
  // the area under the status and navigation bars.
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  const double W = size.width, H = size.height;
  // Comment text width, e.g. 345 on a 375-point screen; it must be set before any row height is
  // asked for, which is why it comes before the load below.
  contentWidth_ = W - 30;
  switchKeyboardManagerOn();

  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<VQCommentCell>(kCellIdentifier);
  table->setRowHeight(70);
  // Inset 5 on each side, e.g. 365 wide on a 375-point screen.
  table->setFrame(CGRectMake(5, 0, W - 10, H - 40));

  auto weak = weakSelf<VQCommentListViewController>();
  ListScreen::addRefreshing(table, weak);
  ListScreen::addPaging(table, weak);
  ListScreen::addStatusController(table);
  // The callback is attached here, before freshList at the end starts the first load.
  ListScreen::loadRecords<VQCommentModel>(*listFetcher(), weak, &VQCommentListViewController::dataChanged);

  // On a 667-point screen the bar spans y 563 to 603.
  critiqueView_ = std::make_shared<UIView>(CGRectMake(0, H - 104, W, 40));
  critiqueView_->setBackgroundColor(UIColor::whiteColor());
  auto line = std::make_shared<UIView>(CGRectMake(0, 0, W, 1));
  line->setBackgroundColor(UIColor::lightGrayColor());
  critiqueView_->addSubview(line);
  root->addSubview(critiqueView_);

  // The field runs from x 10 to W − 60 and the button from W − 50 to W − 10, leaving 10 between
  // them and 10 at the right.
  textField_ = std::make_shared<UITextField>(CGRectMake(10, 5, W - 70, 30));
  textField_->setBorderStyle(UITextBorderStyleRoundedRect);
  textField_->setBackgroundColor(UIColor_QELA::bgGrayColor());
  textField_->setPlaceholder(std::string("输入评论..."));
  textField_->setFont(UIFont::fontWithName_size("Arial", 13));
  critiqueView_->addSubview(textField_);

  sendButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  sendButton_->setFrame(CGRectMake(W - 50, 5, 40, 30));
  sendButton_->setTitle_forState(std::string("发送"), UIControlStateNormal);
  sendButton_->setTitleColor_forState(UIColorRGB255(254, 124, 148), UIControlStateNormal);
  sendButton_->titleLabel()->setFont(UIFont::systemFontOfSize(14));
  // A tap only forwards to sendMess through sendTapped.
  sendButton_->addTarget_action_forControlEvents(self<VQCommentListViewController>(),
                                                 &VQCommentListViewController::sendTapped, UIControlEventTouchUpInside);
  critiqueView_->addSubview(sendButton_);

  // The first load runs only here, once per view load; viewWillAppear does not reload.
  freshList();
}

void VQCommentListViewController::viewWillAppear(bool animated) {
  KDTableBaseViewController::viewWillAppear(animated);
  // On each appearance: the log-in screen pushed from here switches it off.
  switchKeyboardManagerOn();
  // Set on each appearance, with an empty name when no item was set.
  setTitle("评论:" + (obj_ ? obj_->name.value_or("") : std::string()));
}

void VQCommentListViewController::viewWillDisappear(bool animated) {
  KDTableBaseViewController::viewWillDisappear(animated);
  // Only enable is switched off; the touch-outside and toolbar settings stay as they were until
  // switchKeyboardManagerOn runs again.
  KeyboardManager::sharedManager()->setEnable(false);
}

// --- Loading ---

void VQCommentListViewController::freshList() {
  // The overlay is hidden by hideAllProgress in dataChanged, or by the destructor if the screen
  // goes first.
  overlay_ = ProgressOverlay::show();
  HTTPParameters parameters;
  // Without an item, or an item without a mid, no "aid" is sent.
  if (obj_ && obj_->mid) parameters["aid"] = *obj_->mid;
  ListScreen::loadFirstPage(*listFetcher(), std::move(parameters));
}

void VQCommentListViewController::loadMore() {
  HTTPParameters parameters;
  if (obj_ && obj_->mid) parameters["aid"] = *obj_->mid;
  // Same parameters as freshList; ListScreen::loadNextPage decides which page comes next.
  ListScreen::loadNextPage(*listFetcher(), std::move(parameters));
}

void VQCommentListViewController::dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                                              const std::shared_ptr<NSError>& error) {
  auto table = tableView();
  ListScreen::showStatus(table, fetcher, loadMore);
  // The progress overlays go; a toast such as "评论成功", shown just before
  // the list is asked again, stays its time.
  ProgressOverlay::hideAllProgress();
  // On error the table keeps the rows it showed, though the status view above is still updated.
  if (!error) table->reloadData();
}

// --- Posting ---

void VQCommentListViewController::sendTapped(const std::shared_ptr<NSObject>&) { sendMess(); }

void VQCommentListViewController::sendMess() {
  if (!textField_) return;
  // One post at a time: a second tap would post the comment twice.
  if (sending_) return;
  const std::string text = textField_->text();
  if (text.empty()) {
    // Only emptiness is checked, so text of nothing but spaces is still posted.
    FCUtil::showTopInfo("请输入评论内容");
    return;
  }
  auto user = FCUser::currentUser();
  if (!user) {
    FCUtil::showTopInfo("请登录后再发表评论");
    if (textField_->isFirstResponder()) textField_->resignFirstResponder();
    // The push may hide this screen; keep it for the handler.
    auto keep = self<VQCommentListViewController>();
    if (auto nav = navigationController()) {
      nav->pushViewController_animated(std::make_shared<VQLoginViewController>(), true);
    }
    return;
  }
  // Set before the request and cleared in its completion, on success and on error alike.
  sending_ = true;
  auto weak = weakSelf<VQCommentListViewController>();
  FCHTTPClient_Comment::contentComment_userId_activeId_completion(
      *FCHTTPClient::sharedClient(), text, user->mid, obj_ ? obj_->mid : std::nullopt,
      [weak](const nlohmann::json*, std::shared_ptr<NSError> error) {
        // If the screen was closed while the post ran, nothing of it is touched.
        auto list = weak.lock();
        if (!list) return;
        list->sending_ = false;
        if (error) {
          FCUtil::showErrorInfo(error);
          return;
        }
        list->textField_->setText(std::string());
        FCUtil::showTopInfo("评论成功");
        // Shows a new overlay and reads the first page again, so the list is read back from the
        // server after the post.
        list->freshList();
      });
  // The keyboard closes as soon as the request starts, without waiting for the reply.
  if (textField_->isFirstResponder()) textField_->resignFirstResponder();
}

// --- Rows ---

std::shared_ptr<VQCommentModel> VQCommentListViewController::commentAtIndex(long row) {
  // Reads from the fetcher's current records; a row outside them gives nullptr.
  return XBListFetcher_Records::recordAtIndex<VQCommentModel>(*listFetcher(), row);
}

double VQCommentListViewController::getTheHeight(long row) {
  auto comment = commentAtIndex(row);
  // A missing comment measures as empty text, so its height is the empty measure plus 45.
  const std::string text = comment ? comment->conTent.value_or("") : std::string();
  return commentListMeasuredTextHeight(text, contentWidth_) + kCommentListRowExtra;
}

long VQCommentListViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return ListScreen::recordCount(listFetcher());
}

std::shared_ptr<UITableViewCell> VQCommentListViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  // The lambda fills the dequeued cell with the row's comment.
  return ListScreen::recordRow<VQCommentCell>(*table, kCellIdentifier, indexPath, commentAtIndex(indexPath.row),
                                             [](VQCommentCell& cell, const auto& comment) {
                                               cell.setCommentObj(comment);
                                               // Tapping a comment shows no highlight.
                                               cell.setSelectionStyle(UITableViewCellSelectionStyleNone);
                                             });
}

std::optional<double> VQCommentListViewController::tableView_heightForRowAtIndexPath(
    const std::shared_ptr<UITableView>&, const NSIndexPath& indexPath) {
  return getTheHeight(indexPath.row);
}
