#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>

#include "foundation/NSObject.h"
#include "uikit/UITableViewCell.h"

// A class of objects as a value, for the table kit: the class a cell object
// names for its cell, and the classes that callbacks are attached to.
//
// Made with XBClass::of<T>() for a class derived from NSObject. It tells
// whether an object is an instance (of the class or a subclass), whether
// another class is one of its superclasses, and, for table-cell classes,
// makes a cell.
class XBClass {
 public:
  template <class T>
  static XBClass of() {
    static_assert(std::is_base_of_v<NSObject, T>, "a class of objects derived from NSObject");
    XBClass c(typeid(T));
    c.isInstance_ = [](const NSObject& object) { return dynamic_cast<const T*>(&object) != nullptr; };
    c.throwPointer_ = [] { throw static_cast<T*>(nullptr); };
    c.catchesPointer_ = [](const std::function<void()>& thrower) {
      // A handler for T* catches a thrown pointer to T or to any class of
      // which T is an unambiguous public base: the language's own subclass
      // test on two classes known only at run time.
      try {
        thrower();
      } catch (T*) {
        return true;
      } catch (...) {
        return false;
      }
      return false;
    };
    if constexpr (std::is_base_of_v<UITableViewCell, T> &&
                  std::is_constructible_v<T, UITableViewCellStyle, std::optional<std::string>>) {
      c.makeCell_ = [](UITableViewCellStyle style, const std::string& identifier) -> std::shared_ptr<UITableViewCell> {
        return std::make_shared<T>(style, identifier);
      };
    }
    return c;
  }

  std::type_index type() const { return type_; }
  // The class's name without namespaces ("XBTableViewCell").
  std::string name() const;
  // The object is of this class or of a subclass.
  bool isInstance(const NSObject& object) const { return isInstance_(object); }
  // This class is other or a subclass of it.
  bool isSubclassOfClass(const XBClass& other) const { return other.catchesPointer_(throwPointer_); }
  // A cell of this class with the style and reuse identifier; nullptr when
  // the class is not a table-cell class.
  std::shared_ptr<UITableViewCell> makeCell(UITableViewCellStyle style, const std::string& identifier) const {
    return makeCell_ ? makeCell_(style, identifier) : nullptr;
  }

  friend bool operator==(const XBClass& a, const XBClass& b) { return a.type_ == b.type_; }

 private:
  explicit XBClass(const std::type_info& type) : type_(type) {}

  std::type_index type_;
  std::function<bool(const NSObject&)> isInstance_;
  std::function<void()> throwPointer_;
  std::function<bool(const std::function<void()>&)> catchesPointer_;
  std::function<std::shared_ptr<UITableViewCell>(UITableViewCellStyle, const std::string&)> makeCell_;
};
