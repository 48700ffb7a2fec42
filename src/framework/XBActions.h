#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "foundation/NSObject.h"
#include "framework/XBClass.h"
#include "framework/XBObjectActions.h"

// Tap, detail and navigation callbacks attached to objects or to classes of
// objects. An object's own callbacks (kept by the object's identity) win
// over those of its class; a class without callbacks of its own takes those
// of its most specific superclass that has some, and is remembered with
// them (or, when none has any, remembered as having none).
class XBActions : public NSObject {
 public:
  XBActions() = default;
  // initWithTarget: the target is not kept alive.
  explicit XBActions(const std::shared_ptr<NSObject>& target) : target_(target) {}

  static std::shared_ptr<XBActions> initWithTarget(const std::shared_ptr<NSObject>& target) {
    return std::make_shared<XBActions>(target);
  }

  std::shared_ptr<NSObject> target() const { return target_.lock(); }
  void setTarget(const std::shared_ptr<NSObject>& target) { target_ = target; }

  // Each answers the object.
  std::shared_ptr<NSObject> attachToObject_tapBlock(const std::shared_ptr<NSObject>& object, XBObjectActionBlock block);
  std::shared_ptr<NSObject> attachToObject_detailBlock(const std::shared_ptr<NSObject>& object,
                                                       XBObjectActionBlock block);
  std::shared_ptr<NSObject> attachToObject_navigationBlock(const std::shared_ptr<NSObject>& object,
                                                           XBObjectActionBlock block);
  void attachToClass_tapBlock(const XBClass& cls, XBObjectActionBlock block);
  void attachToClass_detailBlock(const XBClass& cls, XBObjectActionBlock block);
  void attachToClass_navigationBlock(const XBClass& cls, XBObjectActionBlock block);

  // The object is not nothing and has callbacks of its own or of its class.
  bool isObjectActionable(const std::shared_ptr<NSObject>& object);
  // The object's callbacks, or nullptr.
  std::shared_ptr<XBObjectActions> actionForObjectOrClassOfObject(const std::shared_ptr<NSObject>& object);

  // Objects with callbacks of their own (kept alive while they have them).
  const std::vector<std::shared_ptr<NSObject>>& objectSet() const { return objectSet_; }
  // Callbacks by object (identity).
  const std::map<const NSObject*, std::shared_ptr<XBObjectActions>>& objectToAction() const { return objectToAction_; }
  // Callbacks by class; nullptr marks a class remembered as having none.
  const std::map<std::type_index, std::shared_ptr<XBObjectActions>>& classToAction() const { return classToAction_; }

 private:
  std::shared_ptr<XBObjectActions> actionsForObject(const std::shared_ptr<NSObject>& object);
  std::shared_ptr<XBObjectActions> actionsForClass(const XBClass& cls);
  std::shared_ptr<XBObjectActions> actionsOfClassOfObject(const NSObject& object);

  std::weak_ptr<NSObject> target_;
  std::vector<std::shared_ptr<NSObject>> objectSet_;
  std::map<const NSObject*, std::shared_ptr<XBObjectActions>> objectToAction_;
  std::map<std::type_index, std::shared_ptr<XBObjectActions>> classToAction_;
  // The classes callbacks were attached to, with their own entries.
  std::vector<XBClass> attachedClasses_;
};
