#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

// The readable name of a C++ class, as the platform's NSStringFromClass names
// one: "VQNewsListViewController", "(anonymous namespace)::Row",
// "std::vector<int, std::allocator<int> >". Of an object, its dynamic class.
namespace TypeName {
std::string of(std::type_index type);
template <class T>
std::string ofObject(const T& object) {
  return of(typeid(object));
}
}  // namespace TypeName
