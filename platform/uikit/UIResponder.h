#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>

#include "foundation/NSObject.h"
#include "uikit/UITouch.h"

class UIEvent;

// Base of views, view controllers, the application and its delegate: the
// responder chain, the first responder, touch and remote-control handling,
// and values attached to the object under text keys.
class UIResponder : public NSObject {
 public:
  UIResponder();
  ~UIResponder() override;

  // The next object of the responder chain (view → its controller or
  // superview, controller → its view's superview, window → application,
  // application → its delegate); nullptr at the end.
  virtual UIResponder* nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  // Becomes the first responder (the current one resigns first). Answers
  // whether it now is; refused when it cannot become one.
  virtual bool becomeFirstResponder();
  virtual bool canResignFirstResponder() const { return true; }
  // Stops being the first responder; answers whether it stopped.
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // The process's current first responder, or nullptr.
  static std::shared_ptr<UIResponder> currentFirstResponder();
  // Forgets the first responder without calling it (tests).
  static void clearFirstResponderForTesting();

  // Touches: the default passes them on to the next responder.
  virtual void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
  virtual void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
  virtual void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
  virtual void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event);
  // Remote-control events: the default passes them on to the next responder.
  virtual void remoteControlReceivedWithEvent(const std::shared_ptr<UIEvent>& event);

  // Values attached under text keys (the platform's associated objects). An
  // empty std::any removes the value.
  void setAssociatedValue(const std::string& key, std::any value);
  // The value under key, or nullptr.
  const std::any* associatedValue(const std::string& key) const;
  // The value under key when it holds exactly a T, or nullptr.
  template <class T>
  T* associatedValueAs(const std::string& key) {
    auto it = associated_.find(key);
    return it == associated_.end() ? nullptr : std::any_cast<T>(&it->second);
  }

 private:
  std::map<std::string, std::any> associated_;
};
