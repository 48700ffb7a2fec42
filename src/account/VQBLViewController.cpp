/*
 * Runs the news-tip form: a text view, three buttons and a preview sit on a scroll view, and a
 * Done bar item sends everything. The three buttons share one handler that switches on their tags.
 * The photo and video buttons open an action sheet whose entries present the photo picker, and the
 * picker's delegate calls record the chosen file, its preview and the tip type. submit checks the
 * input and the login, then posts one upload and pops the screen when it succeeds. filePath_ and
 * bltype_ are the state that the picker calls hand on to submit.
 */
#include "account/VQBLViewController.h"

#include "account/VQLoginViewController.h"
#include "framework/RUVKTextView.h"
#include "uikit/UILabel.h"
#include "foundation/NSError.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/FormScrollView.h"
#include "kits/ProgressHUD.h"
#include "portal/FCHTTPClient+BL.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/UIColor+QELA.h"
#include "portal/UIView+XB.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "foundation/NSCharacterSet.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIWindow.h"

std::shared_ptr<FormScrollView> VQBLViewController::scrollView() {
  // Sized to the view's bounds at the first call; later changes of the bounds do not resize it.
  if (!scrollView_) scrollView_ = std::make_shared<FormScrollView>(view()->bounds());
  return scrollView_;
}

std::shared_ptr<RUVKTextView> VQBLViewController::textView() {
  if (!textView_) textView_ = std::make_shared<RUVKTextView>();
  return textView_;
}

std::shared_ptr<IMPhotoPickerController> VQBLViewController::photoPicker() {
  if (!photoPicker_) {
    auto me = self<VQBLViewController>();
    // Made once and kept, with this controller as its delegate, so the same picker serves both the
    // photo sheet and the video sheet.
    photoPicker_ = IMPhotoPickerController::initWithDisplayController(me);
    photoPicker_->setDelegate(std::static_pointer_cast<IMPhotoPickerControllerDelegate>(me));
    photoPicker_->setAllowEditing(false);
  }
  return photoPicker_;
}

std::shared_ptr<UIButton> VQBLViewController::buttonWithBgImage_text(const std::string& image,
                                                                     const std::string& text) {
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setBackgroundImage_forState(UIImage::imageNamed(image), UIControlStateNormal);
  button->setTitle_forState(text, UIControlStateNormal);
  button->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
  // Moves the title 22 points to the right of where it would otherwise sit over the background
  // image.
  button->setTitleEdgeInsets(UIEdgeInsets{0, 22, 0, 0});
  // Every button made here goes to btnClick, which tells them apart only by the tag set on them
  // afterwards.
  button->addTarget_action_forControlEvents(self<VQBLViewController>(), &VQBLViewController::btnClick,
                                            UIControlEventTouchUpInside);
  return button;
}

void VQBLViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  auto me = self<VQBLViewController>();
  view()->setBackgroundColor(UIColor_QELA::bgGrayColor());
  setAutomaticallyAdjustsScrollViewInsets(false);
  setEdgesForExtendedLayout(UIRectEdgeNone);
  const double W = view()->bounds().size.width;

  auto form = scrollView();
  view()->addSubview(form);

  auto text = textView();
  // The text spans the view's width less 10 points on each side and is 125 points high.
  text->setFrame(CGRectMake(10, 10, W - 20, 125));
  text->setFont(UIFont::systemFontOfSize(15));
  text->setPlaceholder("请输入爆料内容.");
  text->setDelegate(std::static_pointer_cast<UITextViewDelegate>(me));
  form->addSubview(text);

  auto photo = buttonWithBgImage_text("image", "上传照片");
  photo->setTag(2);
  photo->sizeToFit();
  // The photo button is centred under the text, and the other two are placed from its frame, so it
  // must be sized and placed first. With W = 320 its centre sits at x = 160, the text button ends
  // 10 points left of it and the video button starts 10 points right of it.
  UIView_XB::setTop(photo, UIView_XB::bottom(text) + 5);
  UIView_XB::setCenterX(photo, W * 0.5);
  form->addSubview(photo);

  auto words = buttonWithBgImage_text("wenzi", "文字输入");
  words->setTag(1);
  words->sizeToFit();
  UIView_XB::setTop(words, UIView_XB::top(photo));
  UIView_XB::setRight(words, UIView_XB::left(photo) - 10);
  form->addSubview(words);

  auto video = buttonWithBgImage_text("movie", "上传视频");
  video->setTag(3);
  video->sizeToFit();
  UIView_XB::setTop(video, UIView_XB::top(photo));
  UIView_XB::setLeft(video, UIView_XB::right(photo) + 10);
  form->addSubview(video);

  // Shows the picked photo or video still, 200 by 200 points, 10 points under the buttons.
  imageView_ = std::make_shared<UIImageView>(CGRectMake(20, UIView_XB::bottom(photo) + 10, 200, 200));
  imageView_->setContentMode(UIViewContentModeScaleAspectFit);
  form->addSubview(imageView_);

  auto submitItem = std::make_shared<UIBarButtonItem>(std::string("提交"), UIBarButtonItemStyleDone);
  submitItem->setTarget_action(me, &VQBLViewController::submit);
  navigationItem()->setRightBarButtonItem(submitItem);

  // A tip sent with no file picked goes out with the type "image".
  bltype_ = "image";
}

void VQBLViewController::viewWillAppear(bool animated) {
  KDTableBaseViewController::viewWillAppear(animated);
  setTitle(std::string("爆料"));
}

void VQBLViewController::btnClick(const std::shared_ptr<NSObject>& sender) {
  // Only a view carries a tag, so any other sender is ignored, as is an unknown tag.
  auto button = std::dynamic_pointer_cast<UIView>(sender);
  if (!button) return;
  switch (button->tag()) {
    case 1:
      textView()->becomeFirstResponder();
      break;
    case 2:
      addPhoto(sender);
      break;
    case 3:
      addVideo(sender);
      break;
    default:
      break;
  }
}

void VQBLViewController::showSheet(std::vector<std::pair<std::string, std::function<void()>>> buttons) {
  auto sheet = std::make_shared<UIActionSheet>();
  sheet->setDelegate(std::static_pointer_cast<UIActionSheetDelegate>(self<VQBLViewController>()));
  // Callbacks are stored in button order, so a button's index is also its callback's index; a
  // newer sheet replaces the callbacks of an older one.
  sheetCallbacks_.clear();
  for (auto& [title, callback] : buttons) {
    sheet->addButtonWithTitle(title);
    sheetCallbacks_.push_back(std::move(callback));
  }
  // The cancel entry is whichever entry was passed last.
  sheet->setCancelButtonIndex(sheet->numberOfButtons() - 1);
  // Kept so the delegate call can check that a tap comes from the latest sheet.
  sheet_ = sheet;
  // Shown from the window when the view is in one, otherwise from the view itself.
  sheet->showInView(view()->window() ? std::static_pointer_cast<UIView>(view()->window()) : view());
}

void VQBLViewController::actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet,
                                                          long buttonIndex) {
  // Taps from an older sheet, and indices outside the stored callbacks, are dropped without
  // clearing anything.
  if (sheet != sheet_ || buttonIndex < 0 || buttonIndex >= static_cast<long>(sheetCallbacks_.size())) return;
  // Copied before the list is cleared, because clearing destroys the stored function. The state is
  // reset before the call so that the callback may open another sheet.
  auto callback = sheetCallbacks_[static_cast<std::size_t>(buttonIndex)];
  sheet_.reset();
  sheetCallbacks_.clear();
  // The cancel entry stores no callback, so tapping it only resets the state.
  if (callback) callback();
}

std::function<void()> VQBLViewController::presentPicker(std::int64_t kind) {
  // The callback holds the controller weakly, so a pending sheet entry does not keep a closed
  // screen alive, and it does nothing once the screen is gone.
  std::weak_ptr<VQBLViewController> weak = self<VQBLViewController>();
  return [weak, kind] {
    if (auto strong = weak.lock()) strong->photoPicker()->presentWithSourceType_animated(kind, true);
  };
}

void VQBLViewController::addPhoto(const std::shared_ptr<NSObject>&) {
  // The kind numbers go to the picker unchanged; "取消" comes last so that showSheet makes it the
  // cancel button.
  showSheet({{"从相册中选取", presentPicker(0)}, {"拍照", presentPicker(2)}, {"取消", nullptr}});
}

void VQBLViewController::addVideo(const std::shared_ptr<NSObject>&) {
  showSheet({{"从相册中选取", presentPicker(3)}, {"录像", presentPicker(1)}, {"取消", nullptr}});
}

void VQBLViewController::imPhotoPickerController_selectImage_thumbnailImage_attribute(
    const std::shared_ptr<IMPhotoPickerController>&, const std::string& imagePath, const std::string& thumbnailPath,
    const IMPickerAttributes&) {
  // Only one file is kept: a later pick of either kind replaces the earlier file and its preview.
  filePath_ = imagePath;
  if (imageView_) imageView_->setImage(UIImage::imageWithContentsOfFile(thumbnailPath));
  bltype_ = "image";
}

void VQBLViewController::imPhotoPickerController_selectVideo_thumbnailImage_attribute(
    const std::shared_ptr<IMPhotoPickerController>&, const std::string& videoPath, const std::string& thumbnailPath,
    const IMPickerAttributes&) {
  filePath_ = videoPath;
  if (imageView_) imageView_->setImage(UIImage::imageWithContentsOfFile(thumbnailPath));
  bltype_ = "vod";
}

void VQBLViewController::submit(const std::shared_ptr<NSObject>&) {
  // A second tap while an upload is in flight sends nothing.
  if (submitting_) return;
  const std::string message = NSStringByTrimmingWhitespaceAndNewlines(textView()->text());
  // A tip needs either some text left after trimming or a picked file; either one alone is enough.
  if (message.empty() && !filePath_) {
    FCUtil::showTopInfo("请输入爆料内容");
    return;
  }
  auto user = FCUser::currentUser();
  // Without a signed-in user the login screen opens and nothing is sent. submitting_ stays false,
  // so the next tap tries again.
  if (!user) {
    if (auto nav = navigationController()) {
      nav->pushViewController_animated(std::make_shared<VQLoginViewController>(), true);
    }
    return;
  }
  HTTPParameters fields;
  // The user id and the category id are sent only when they are known.
  if (user->mid) fields["uid"] = *user->mid;
  fields["message"] = message;
  fields["type"] = bltype_;
  if (blLMID_) fields["lmid"] = *blLMID_;

  // Held weakly so that the completion hides the HUD on the same window it was shown on, if that
  // window still exists.
  std::weak_ptr<UIWindow> window = view()->window();
  if (auto shown = window.lock()) ProgressHUD::showHUDAddedTo_animated(shown, true);
  submitting_ = true;
  std::weak_ptr<VQBLViewController> weak = self<VQBLViewController>();
  // Upload progress is ignored.
  FCHTTPClient_BL::postFile_params_progress_completion(
      *FCHTTPClient::sharedClient(), filePath_, fields, [](std::uint64_t, std::uint64_t) {},
      [weak, window](const nlohmann::json*, std::shared_ptr<NSError> error) {
        // The HUD is hidden before checking that the controller still exists, so it never stays on
        // screen after the form has gone.
        if (auto shown = window.lock()) ProgressHUD::hideAllHUDsForView_animated(shown, true);
        auto strong = weak.lock();
        if (!strong) return;
        // Cleared on failure as well as on success, so a failed tip can be sent again.
        strong->submitting_ = false;
        if (error) {
          FCUtil::showErrorInfo(error);
          return;
        }
        FCUtil::showTopInfo("提交成功");
        if (auto nav = strong->navigationController()) nav->popViewControllerAnimated(true);
      });
}
