#include "framework/XBClass.h"

#include <cxxabi.h>

#include <cstdlib>

std::string XBClass::name() const {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type_.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && demangled ? demangled : type_.name();
  std::free(demangled);
  // Drop namespaces and template arguments' outer qualifiers.
  const std::size_t template_start = text.find('<');
  const std::size_t colon = text.rfind("::", template_start);
  if (colon != std::string::npos) text = text.substr(colon + 2);
  return text;
}
