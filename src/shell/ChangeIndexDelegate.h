#pragma once

// Switches the root tab container to a tab: 0 home, 1 news, 2 video,
// 3 community, 4 personal centre.
class ChangeIndexDelegate {
 public:
  virtual ~ChangeIndexDelegate() = default;
  virtual void ChangeIndex(long index) = 0;
};
