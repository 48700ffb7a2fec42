/*
 * Header lookup scans from the newest field backwards, so when two fields share a name the later
 * one wins. Setting a field removes every field of that name first, so at most one remains.
 */
#include "net/HTTPRequest.h"

#include <cctype>

#include "foundation/StringText.h"
namespace {

using StringText::equalsNoCase;

std::optional<std::string> lookup(const HTTPHeaders& headers, std::string_view field) {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (equalsNoCase(it->first, field)) return it->second;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> HTTPRequest::valueForHTTPHeaderField(std::string_view field) const {
  return lookup(headers, field);
}

void HTTPRequest::setValue_forHTTPHeaderField(const std::string& value, const std::string& field) {
  std::erase_if(headers, [&](const auto& entry) { return equalsNoCase(entry.first, field); });
  // The new field keeps the caller's spelling of the name and goes last in the list.
  if (!value.empty()) headers.emplace_back(field, value);
}

// Example: " Text/HTML ; charset=utf-8" gives "text/html". With no ';' the whole string is
// trimmed.
std::string HTTPMIMETypeOfContentType(std::string_view contentType) {
  std::string_view type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front()))) type.remove_prefix(1);
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.remove_suffix(1);
  return StringText::lowercase(type);
}
