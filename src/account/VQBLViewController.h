#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common/Base/KDTableBaseViewController.h"
#include "account/IMPhotoPickerController.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UITextView.h"

class FormScrollView;
class HTTPRequestOperation;
class RUVKTextView;
class UIButton;
class UIImageView;

// The news-tip form ("爆料") of one community category: a text and
// optionally one photo or one video, sent to the portal as one multipart
// upload. Pops itself after a successful upload.
class VQBLViewController : public KDTableBaseViewController,
                           public UITextViewDelegate,
                           public IMPhotoPickerControllerDelegate,
                           public UIActionSheetDelegate {
 public:
  VQBLViewController() = default;

  const std::optional<std::string>& blLMID() const { return blLMID_; }
  void setBlLMID(std::optional<std::string> lmid) { blLMID_ = std::move(lmid); }
  const std::optional<std::string>& filePath() const { return filePath_; }
  const std::string& bltype() const { return bltype_; }

  // Made on first use.
  std::shared_ptr<FormScrollView> scrollView();
  std::shared_ptr<RUVKTextView> textView();
  std::shared_ptr<IMPhotoPickerController> photoPicker();
  const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
  // Whether an upload is in flight.
  bool isSubmitting() const { return submitting_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Tag 1 the keyboard on the text, 2 the photo sheet, 3 the video sheet.
  void btnClick(const std::shared_ptr<NSObject>& sender);
  void addPhoto(const std::shared_ptr<NSObject>& sender);
  void addVideo(const std::shared_ptr<NSObject>& sender);
  // Checks and sends the tip; nothing while one is in flight.
  void submit(const std::shared_ptr<NSObject>& sender);

  void imPhotoPickerController_selectImage_thumbnailImage_attribute(
      const std::shared_ptr<IMPhotoPickerController>& picker, const std::string& imagePath,
      const std::string& thumbnailPath, const IMPickerAttributes& attribute) override;
  void imPhotoPickerController_selectVideo_thumbnailImage_attribute(
      const std::shared_ptr<IMPhotoPickerController>& picker, const std::string& videoPath,
      const std::string& thumbnailPath, const IMPickerAttributes& attribute) override;

  void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet, long buttonIndex) override;

 private:
  std::shared_ptr<UIButton> buttonWithBgImage_text(const std::string& image, const std::string& text);
  // A sheet without a title whose buttons run their callbacks; the last is the cancel button.
  void showSheet(std::vector<std::pair<std::string, std::function<void()>>> buttons);
  // A callback that presents the picker for the source kind (animated).
  std::function<void()> presentPicker(std::int64_t kind);

  std::optional<std::string> blLMID_;
  std::shared_ptr<FormScrollView> scrollView_;
  std::shared_ptr<RUVKTextView> textView_;
  std::shared_ptr<IMPhotoPickerController> photoPicker_;
  std::shared_ptr<UIImageView> imageView_;
  std::optional<std::string> filePath_;
  std::string bltype_ = "image";
  std::shared_ptr<UIActionSheet> sheet_;
  std::vector<std::function<void()>> sheetCallbacks_;
  bool submitting_ = false;
};
