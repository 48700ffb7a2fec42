#pragma once

#include <memory>

#include "uikit/UIScreen.h"

// Gives the main screen a size and scale for a test, and the old ones back
// afterwards.
class ScopedScreenSize {
 public:
  ScopedScreenSize(CGSize size, double scale)
      : screen_(UIScreen::mainScreen()), size_(screen_->bounds().size), scale_(screen_->scale()) {
    screen_->setSize(size, scale);
  }
  ~ScopedScreenSize() { screen_->setSize(size_, scale_); }
  ScopedScreenSize(const ScopedScreenSize&) = delete;
  ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

 private:
  std::shared_ptr<UIScreen> screen_;
  CGSize size_;
  double scale_;
};
