#pragma once

#include <string>

// Field codes of the profile editors.
enum UserInfoEditField : long {
  UserInfoEditFieldNickname = 0,
  UserInfoEditFieldEmail = 1,
  UserInfoEditFieldSex = 2,
  UserInfoEditFieldPassword = 3,
  UserInfoEditFieldReferee = 4,
};

// Told by the profile editors after the portal accepted a change: the field
// code and the new value ("男" or "女" for the sex).
class UserInfoEditDelegate {
 public:
  virtual ~UserInfoEditDelegate() = default;
  virtual void updateUserInfo_value(long type, const std::string& value) = 0;
};
