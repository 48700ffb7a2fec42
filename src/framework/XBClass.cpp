/*
 * Shortens a class's run-time type name by cutting off its namespace prefix.
 */
#include "framework/XBClass.h"

#include "foundation/TypeName.h"

std::string XBClass::name() const {
  std::string text = TypeName::of(type_);
  // Drop namespaces and template arguments' outer qualifiers.
  const std::size_t template_start = text.find('<');
  // Searching back from the first '<' spares template arguments: "ns::Box<ns::T>" becomes
  // "Box<ns::T>".
  const std::size_t colon = text.rfind("::", template_start);
  if (colon != std::string::npos) text = text.substr(colon + 2);
  return text;
}
