/*
 * Declares a plain event value holding a type and a subtype, both fixed at construction and
 * read-only afterwards; touch events use subtype None and motion shake is 1.
 */
#pragma once

#include <memory>

#include "foundation/NSObject.h"
#include "uikit/UITouch.h"

enum UIEventType {
  UIEventTypeTouches = 0,
  UIEventTypeMotion = 1,
  UIEventTypeRemoteControl = 2,
};

enum UIEventSubtype {
  UIEventSubtypeNone = 0,
  UIEventSubtypeMotionShake = 1,
  // Remote-control subtypes run in order from 100, so play through end seeking forward cover 100
  // to 109.
  UIEventSubtypeRemoteControlPlay = 100,
  UIEventSubtypeRemoteControlPause = 101,
  UIEventSubtypeRemoteControlStop = 102,
  UIEventSubtypeRemoteControlTogglePlayPause = 103,
  UIEventSubtypeRemoteControlNextTrack = 104,
  UIEventSubtypeRemoteControlPreviousTrack = 105,
  UIEventSubtypeRemoteControlBeginSeekingBackward = 106,
  UIEventSubtypeRemoteControlEndSeekingBackward = 107,
  UIEventSubtypeRemoteControlBeginSeekingForward = 108,
  UIEventSubtypeRemoteControlEndSeekingForward = 109,
};

// An event: a touch sequence, a motion or a remote-control (lock screen,
// headset) command.
class UIEvent : public NSObject {
 public:
  UIEvent(UIEventType type, UIEventSubtype subtype) : type_(type), subtype_(subtype) {}

  UIEventType type() const { return type_; }
  UIEventSubtype subtype() const { return subtype_; }

 private:
  UIEventType type_;
  UIEventSubtype subtype_;
};
