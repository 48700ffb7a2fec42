#include "account/VQUserInfoViewController.h"

#include "account/VQUserChangePwdViewController.h"
#include "account/VQUserInfoEditViewController.h"
#include "account/VQUserSexChangeViewController.h"
#include "foundation/NSNotificationCenter.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/FCHTTPClient+User.h"
#include "portal/FCUser.h"
#include "shell/NeighbourNote.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"

namespace {

struct ProfileEditEntry {
  const char* title;
  long type;
};
constexpr ProfileEditEntry kProfileEditEntries[] = {
    {"昵称", UserInfoEditFieldNickname},     {"邮箱", UserInfoEditFieldEmail},     {"性别", UserInfoEditFieldSex},
    {"用户密码", UserInfoEditFieldPassword}, {"推荐人", UserInfoEditFieldReferee},
};

}  // namespace

void VQUserInfoViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setTitle(std::string("用户信息"));
  showProfile();
  const double W = view()->bounds().size.width;
  double top = 80;
  std::weak_ptr<VQUserInfoViewController> weak = self<VQUserInfoViewController>();
  for (const auto& entry : kProfileEditEntries) {
    auto button = std::make_shared<UIButton>(CGRectMake(0, top, W, 40));
    button->setBackgroundColor(UIColor::colorWithWhite_alpha(0.96, 1));
    button->setTitle_forState(std::string(entry.title), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::blackColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16.5));
    button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
    button->setTitleEdgeInsets(UIEdgeInsetsMake(0, 15, 0, 0));
    const long type = entry.type;
    button->addTargetAction_forControlEvents(UITargetAction::makeBlock([weak, type](const UITargetAction::Sender&) {
                                               if (auto strong = weak.lock()) strong->userInfoEdit(type);
                                             }),
                                             UIControlEventTouchUpInside);
    view()->addSubview(button);
    editButtons_.push_back(button);
    top += 41;
  }
  requestWeb();
}

void VQUserInfoViewController::requestWeb() {
  std::weak_ptr<VQUserInfoViewController> weak = self<VQUserInfoViewController>();
  FCHTTPClient_User::getUserInofWithID_completion(
      *FCHTTPClient::sharedClient(), uid_, [weak](std::shared_ptr<UserInfo> info, std::shared_ptr<NSError> error) {
        auto strong = weak.lock();
        if (!strong || error) return;
        strong->userinfo_ = std::move(info);
        strong->showProfile();
      });
}

void VQUserInfoViewController::showProfile() {
  std::string text = "用户 " + uid_.value_or("");
  if (userinfo_) {
    text += "  " + userinfo_->name.value_or("") + "\n昵称 " + userinfo_->nickname.value_or("") + "  邮箱 " +
            userinfo_->email.value_or("") + "  性别 " + userinfo_->sex.value_or("");
  }
  NeighbourNote::show(*this, text);
}

void VQUserInfoViewController::userInfoEdit(long type) {
  auto me = self<VQUserInfoViewController>();
  const std::optional<std::string> mid = userinfo_ ? userinfo_->mid : uid_;
  switch (type) {
    case UserInfoEditFieldNickname:
    case UserInfoEditFieldEmail:
    case UserInfoEditFieldReferee: {
      auto editor = std::make_shared<VQUserInfoEditViewController>();
      editor->setUid(mid);
      editor->setType(type);
      std::string value;
      if (userinfo_ && type == UserInfoEditFieldNickname) value = userinfo_->nickname.value_or("");
      if (userinfo_ && type == UserInfoEditFieldEmail) value = userinfo_->email.value_or("");
      editor->setValue(value);
      editor->setDelegate(std::static_pointer_cast<UserInfoEditDelegate>(me));
      presentViewController_animated_completion(std::make_shared<UINavigationController>(editor), true, nullptr);
      break;
    }
    case UserInfoEditFieldSex: {
      auto chooser = std::make_shared<VQUserSexChangeViewController>();
      chooser->setUid(mid);
      chooser->setType(UserInfoEditFieldSex);
      chooser->setValue(userinfo_ ? userinfo_->sex : std::nullopt);
      chooser->setDelegate(std::static_pointer_cast<UserInfoEditDelegate>(me));
      if (auto nav = navigationController()) nav->pushViewController_animated(chooser, true);
      break;
    }
    case UserInfoEditFieldPassword:
      if (auto nav = navigationController()) {
        nav->pushViewController_animated(std::make_shared<VQUserChangePwdViewController>(), true);
      }
      break;
    default:
      break;
  }
}

void VQUserInfoViewController::updateUserInfo_value(long type, const std::string& value) {
  if (!userinfo_) userinfo_ = std::make_shared<UserInfo>();
  switch (type) {
    case UserInfoEditFieldNickname:
      userinfo_->nickname = value;
      break;
    case UserInfoEditFieldEmail:
      userinfo_->email = value;
      break;
    case UserInfoEditFieldSex:
      userinfo_->sex = value;
      break;
    case UserInfoEditFieldReferee:
      userinfo_->referee = value;
      break;
    default:
      break;
  }
  showProfile();
  if (type == UserInfoEditFieldNickname) {
    if (auto user = FCUser::currentUser()) {
      user->nickname = value;
      FCUser::saveCurrentUser(user);
    }
    NSNotificationCenter::defaultCenter().postNotificationName(UserIconUpdate);
  }
}
