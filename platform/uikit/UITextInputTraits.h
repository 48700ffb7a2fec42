#pragma once

// What the keyboard's return key reads while a text field is edited: the
// return key itself (换行), or 完成.
enum UIReturnKeyType {
  UIReturnKeyDefault = 0,
  UIReturnKeyDone = 9,
};
