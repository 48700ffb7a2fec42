#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "portal/NSArray+XB.h"

// Nil-safe changes of arrays (std::vector of objects or plain values; see
// XBNil::Maybe). Adding nothing changes nothing and answers nothing.
namespace NSMutableArray_XB {

// Appends a present object and answers it; nothing for an absent one.
template <class E>
XBNil::Maybe<E> addObjectIfNotNil(std::vector<E>& array, const XBNil::Maybe<E>& object) {
  if (XBNil::Traits<E>::isNil(object)) return XBNil::Maybe<E>{};
  array.push_back(XBNil::Traits<E>::value(object));
  return object;
}
// Appends only when no equal element is present.
template <class E>
XBNil::Maybe<E> addUnequalObjectIfNotNil(std::vector<E>& array, const XBNil::Maybe<E>& object) {
  if (NSArray_XB::hasObjectEqualTo(array, object)) return XBNil::Maybe<E>{};
  return addObjectIfNotNil(array, object);
}
// Appends only when the very same object is not present.
template <class E>
XBNil::Maybe<E> addUnidenticalObjectIfNotNil(std::vector<E>& array, const XBNil::Maybe<E>& object) {
  if (NSArray_XB::hasObjectIdenticalTo(array, object)) return XBNil::Maybe<E>{};
  return addObjectIfNotNil(array, object);
}
// Inserts a present object at an index not above the count and answers it;
// else nothing changes and nothing is answered.
template <class E>
XBNil::Maybe<E> insertObject_atIndexIfNotNil(std::vector<E>& array, const XBNil::Maybe<E>& object, std::size_t index) {
  if (XBNil::Traits<E>::isNil(object) || index > array.size()) return XBNil::Maybe<E>{};
  array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), XBNil::Traits<E>::value(object));
  return object;
}
// Moves the element at `from` to `to` (counted after its removal) when the
// indices differ and both are below the count; answers the element.
template <class E>
XBNil::Maybe<E> moveObjectAtIndex_toIndex(std::vector<E>& array, std::size_t from, std::size_t to) {
  if (from == to || from >= array.size() || to >= array.size()) return XBNil::Maybe<E>{};
  E element = std::move(array[from]);
  array.erase(array.begin() + static_cast<std::ptrdiff_t>(from));
  array.insert(array.begin() + static_cast<std::ptrdiff_t>(to), element);
  return element;
}
template <class E>
void removeFirstObject(std::vector<E>& array) {
  if (!array.empty()) array.erase(array.begin());
}
// Every order equally likely: from the last index down to 1, a random index
// not above it (32-bit random numbers modulo the next power of two, drawn
// again when too big) is swapped with it.
template <class E>
void shuffle(std::vector<E>& array) {
  if (array.size() < 2) return;
  for (std::size_t i = array.size() - 1; i >= 1; --i) {
    std::uint64_t power = 1;
    while (power < i + 1) power <<= 1;
    std::uint64_t drawn;
    do {
      drawn = static_cast<std::uint64_t>(arc4random()) % power;
    } while (drawn >= i + 1);
    std::swap(array[i], array[static_cast<std::size_t>(drawn)]);
  }
}
// Swaps elements pairwise from both ends.
template <class E>
void reverse(std::vector<E>& array) {
  const std::size_t n = array.size();
  for (std::size_t i = 0; i < n / 2; ++i) std::swap(array[i], array[n - 1 - i]);
}
// Keeps the first of each group of equal elements, in order.
template <class E>
void unequal(std::vector<E>& array) {
  std::vector<E> kept;
  for (const E& element : array) {
    bool seen = false;
    for (const E& k : kept) {
      if (XBNil::isEqual(k, element)) {
        seen = true;
        break;
      }
    }
    if (!seen) kept.push_back(element);
  }
  array = std::move(kept);
}
// The same with identity.
template <class E>
void unidentical(std::vector<E>& array) {
  std::vector<E> kept;
  for (const E& element : array) {
    bool seen = false;
    for (const E& k : kept) {
      if (XBNil::isIdentical(k, element)) {
        seen = true;
        break;
      }
    }
    if (!seen) kept.push_back(element);
  }
  array = std::move(kept);
}
// Stack and queue use.
template <class E>
XBNil::Maybe<E> push(std::vector<E>& array, const XBNil::Maybe<E>& object) {
  return addObjectIfNotNil(array, object);
}
template <class E>
XBNil::Maybe<E> pop(std::vector<E>& array) {
  if (array.empty()) return XBNil::Maybe<E>{};
  E last = std::move(array.back());
  array.pop_back();
  return last;
}
template <class E>
XBNil::Maybe<E> enqueue(std::vector<E>& array, const XBNil::Maybe<E>& object) {
  return addObjectIfNotNil(array, object);
}
template <class E>
XBNil::Maybe<E> dequeue(std::vector<E>& array) {
  if (array.empty()) return XBNil::Maybe<E>{};
  E first = std::move(array.front());
  array.erase(array.begin());
  return first;
}

// JSON arrays: appends a present value (a null receiver becomes an array)
// and answers the stored element; nothing for an absent value or a receiver
// that is neither an array nor null.
const nlohmann::json* addObjectIfNotNil(nlohmann::json& array, const nlohmann::json* value);

}  // namespace NSMutableArray_XB
