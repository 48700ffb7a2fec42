#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Nil-safe reads of arrays: std::vector of objects (std::shared_ptr, where
// null is nil) or of plain values, and parsed JSON arrays.
//
// XBNil::Maybe<E> is "an element or nothing": the shared_ptr itself for
// objects, std::optional<E> for plain values.
namespace XBNil {
template <class E>
struct Traits {
  using Maybe = std::optional<E>;
  static bool isNil(const Maybe& m) { return !m.has_value(); }
  static const E& value(const Maybe& m) { return *m; }
};
template <class T>
struct Traits<std::shared_ptr<T>> {
  using Maybe = std::shared_ptr<T>;
  static bool isNil(const Maybe& m) { return m == nullptr; }
  static const Maybe& value(const Maybe& m) { return m; }
};
template <class E>
using Maybe = typename Traits<E>::Maybe;

// Equality: the very same object, or objects equal by their isEqual (records
// compare ids) or operator==; plain values by operator==.
template <class E>
bool isEqual(const E& a, const E& b) {
  return a == b;
}
template <class T>
bool isEqual(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  if constexpr (requires { a->isEqual(b.get()); }) {
    return a->isEqual(b.get());
  } else if constexpr (requires { *a == *b; }) {
    return *a == *b;
  } else {
    return false;
  }
}
// Identity: the same object; plain values have no identity beyond their value.
template <class E>
bool isIdentical(const E& a, const E& b) {
  if constexpr (requires { a.get(); }) {
    return a.get() == b.get();
  } else {
    return a == b;
  }
}
}  // namespace XBNil

namespace NSArray_XB {

// The element at the index, or nothing when the index is not below the count.
template <class E>
XBNil::Maybe<E> objectOrNilAtIndex(const std::vector<E>& array, std::size_t index) {
  if (index >= array.size()) return XBNil::Maybe<E>{};
  return array[index];
}
template <class E>
XBNil::Maybe<E> firstObject(const std::vector<E>& array) {
  return objectOrNilAtIndex(array, 0);
}
// The element at a 32-bit random number modulo the count; nothing when empty.
template <class E>
XBNil::Maybe<E> randomObject(const std::vector<E>& array) {
  if (array.empty()) return XBNil::Maybe<E>{};
  return array[arc4random() % array.size()];
}
template <class E>
bool hasObjectEqualTo(const std::vector<E>& array, const XBNil::Maybe<E>& object) {
  if (XBNil::Traits<E>::isNil(object)) return false;
  for (const E& element : array) {
    if (XBNil::isEqual(element, XBNil::Traits<E>::value(object))) return true;
  }
  return false;
}
template <class E>
bool hasObjectIdenticalTo(const std::vector<E>& array, const XBNil::Maybe<E>& object) {
  if (XBNil::Traits<E>::isNil(object)) return false;
  for (const E& element : array) {
    if (XBNil::isIdentical(element, XBNil::Traits<E>::value(object))) return true;
  }
  return false;
}

// JSON arrays: the element, or nothing past the end, for a JSON null, or when
// the receiver is not an array (JSON::objectOrNilAtIndex).
const nlohmann::json* objectOrNilAtIndex(const nlohmann::json& array, std::size_t index);
const nlohmann::json* objectOrNilAtIndex(const nlohmann::json* array, std::size_t index);
const nlohmann::json* firstObject(const nlohmann::json& array);

}  // namespace NSArray_XB
