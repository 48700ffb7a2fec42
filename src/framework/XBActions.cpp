/*
 * Keeps tap, detail and navigation callbacks, each as an XBObjectActions record, for single
 * objects keyed by address and for classes keyed by type_index. Attaching a callback fills one
 * field of a record, creating the record on first use. Lookups prefer the object's own record,
 * then an entry for its exact type, then the most specific attached class the object is an
 * instance of. The class result, including having none, is stored in classToAction_ under the
 * object's type, so later lookups for that type read the map directly.
 */
#include "framework/XBActions.h"

#include <algorithm>

std::shared_ptr<XBObjectActions> XBActions::actionsForObject(const std::shared_ptr<NSObject>& object) {
  // The map is keyed by raw address, and objectSet_ keeps the object itself alive, so the address
  // cannot be reused while its entry exists.
  auto& actions = objectToAction_[object.get()];
  if (!actions) {
    actions = std::make_shared<XBObjectActions>();
    objectSet_.push_back(object);
  }
  return actions;
}

std::shared_ptr<XBObjectActions> XBActions::actionsForClass(const XBClass& cls) {
  const bool attached = std::find(attachedClasses_.begin(), attachedClasses_.end(), cls) != attachedClasses_.end();
  // operator[] inserts a null entry for a type not seen before.
  auto& actions = classToAction_[cls.type()];
  // A class without an entry of its own (none, the "none" marker, or the
  // entry it took from a superclass) gets a new one; the superclass's stays
  // as it was.
  if (!attached || !actions) {
    actions = std::make_shared<XBObjectActions>();
    if (!attached) attachedClasses_.push_back(cls);
  }
  return actions;
}

std::shared_ptr<NSObject> XBActions::attachToObject_tapBlock(const std::shared_ptr<NSObject>& object,
                                                             XBObjectActionBlock block) {
  if (object) actionsForObject(object)->tapAction = std::move(block);
  return object;
}

std::shared_ptr<NSObject> XBActions::attachToObject_detailBlock(const std::shared_ptr<NSObject>& object,
                                                                XBObjectActionBlock block) {
  if (object) actionsForObject(object)->detailAction = std::move(block);
  return object;
}

std::shared_ptr<NSObject> XBActions::attachToObject_navigationBlock(const std::shared_ptr<NSObject>& object,
                                                                    XBObjectActionBlock block) {
  if (object) actionsForObject(object)->navigateAction = std::move(block);
  return object;
}

void XBActions::attachToClass_tapBlock(const XBClass& cls, XBObjectActionBlock block) {
  actionsForClass(cls)->tapAction = std::move(block);
}

void XBActions::attachToClass_detailBlock(const XBClass& cls, XBObjectActionBlock block) {
  actionsForClass(cls)->detailAction = std::move(block);
}

void XBActions::attachToClass_navigationBlock(const XBClass& cls, XBObjectActionBlock block) {
  actionsForClass(cls)->navigateAction = std::move(block);
}

std::shared_ptr<XBObjectActions> XBActions::actionsOfClassOfObject(const NSObject& object) {
  const std::type_index type(typeid(object));
  if (auto it = classToAction_.find(type); it != classToAction_.end()) return it->second;
  // The most specific class with callbacks of which the object is an instance.
  const XBClass* best = nullptr;
  for (const auto& cls : attachedClasses_) {
    if (!cls.isInstance(object)) continue;
    // With class A attached, and B derived from A also attached, an object of a class derived from
    // B matches both; B wins in either list order, because B is a subclass of A and A is not a
    // subclass of B.
    if (!best || cls.isSubclassOfClass(*best)) best = &cls;
  }
  std::shared_ptr<XBObjectActions> found = best ? classToAction_[best->type()] : nullptr;
  classToAction_[type] = found;  // remembered, or remembered as having none
  return found;
}

std::shared_ptr<XBObjectActions> XBActions::actionForObjectOrClassOfObject(const std::shared_ptr<NSObject>& object) {
  if (!object) return nullptr;
  // An object's own record wins over any class record, even when its fields are empty.
  if (auto it = objectToAction_.find(object.get()); it != objectToAction_.end()) return it->second;
  return actionsOfClassOfObject(*object);
}

bool XBActions::isObjectActionable(const std::shared_ptr<NSObject>& object) {
  if (!object) return false;
  // True as soon as the object has a record, whatever that record holds.
  if (objectToAction_.count(object.get())) return true;
  return actionsOfClassOfObject(*object) != nullptr;
}
