#include "foundation/JSON.h"

#include "foundation/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace JSON {

const nlohmann::json* objectOrNil(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

const nlohmann::json* objectOrNil(const nlohmann::json* object, std::string_view key) {
  return object ? objectOrNil(*object, key) : nullptr;
}

const nlohmann::json* objectOrNilAtIndex(const nlohmann::json& array, std::size_t index) {
  if (!array.is_array() || index >= array.size()) return nullptr;
  const nlohmann::json& element = array[index];
  return element.is_null() ? nullptr : &element;
}

const nlohmann::json* lookup(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

namespace {

std::string_view skipSpaces(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return text.substr(i);
}

std::string numberText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  return NumberText::shortest(value);
}

bool needsQuotes(const std::string& text) {
  if (text.empty()) return true;
  for (unsigned char c : text) {
    if (!(std::isalnum(c) || c == '_' || c == '.' || c == '/' || c == '$' || c >= 0x80)) return true;
  }
  return false;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

void describe(const nlohmann::json& value, int level, bool nested, std::string& out) {
  const std::string indent(static_cast<std::size_t>(level) * 4, ' ');
  const std::string inner(static_cast<std::size_t>(level + 1) * 4, ' ');
  if (value.is_object()) {
    out += "{\n";
    for (auto it = value.begin(); it != value.end(); ++it) {
      out += inner;
      out += needsQuotes(it.key()) ? quoted(it.key()) : it.key();
      out += " = ";
      if (it->is_structured()) out += inner;
      describe(*it, level + 1, true, out);
      out += ";\n";
    }
    out += indent + "}";
  } else if (value.is_array()) {
    out += "(\n";
    for (std::size_t i = 0; i < value.size(); ++i) {
      out += inner;
      describe(value[i], level + 1, true, out);
      if (i + 1 < value.size()) out += ",";
      out += "\n";
    }
    out += indent + ")";
  } else if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    out += nested && needsQuotes(text) ? quoted(text) : text;
  } else if (value.is_null()) {
    out += "<null>";
  } else if (value.is_boolean()) {
    out += value.get<bool>() ? "1" : "0";
  } else if (value.is_number_integer()) {
    out += value.dump();
  } else if (value.is_number_float()) {
    out += numberText(value.get<double>());
  }
}

}  // namespace

long long integerValueOfText(std::string_view text) {
  text = skipSpaces(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long result = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (result > (9223372036854775807LL - 9) / 10) break;  // saturate instead of overflowing
    result = result * 10 + (text[i] - '0');
  }
  return negative ? -result : result;
}

double doubleValueOfText(std::string_view text) { return NumberText::leading(skipSpaces(text)); }

bool boolValueOfText(std::string_view text) {
  text = skipSpaces(text);
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

long long integerValue(const nlohmann::json* value) {
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_integer()) return value->get<long long>();
  if (value->is_number_unsigned()) return static_cast<long long>(value->get<unsigned long long>());
  if (value->is_number_float()) {
    const double d = value->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return 0;
    return static_cast<long long>(d);
  }
  if (value->is_string()) return integerValueOfText(value->get_ref<const std::string&>());
  return 0;
}

double doubleValue(const nlohmann::json* value) {
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) return doubleValueOfText(value->get_ref<const std::string&>());
  return 0;
}

bool boolValue(const nlohmann::json* value) {
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) return boolValueOfText(value->get_ref<const std::string&>());
  return false;
}

std::optional<std::string> stringValue(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_boolean()) return std::string(value->get<bool>() ? "1" : "0");
  if (value->is_number_integer() || value->is_number_unsigned()) return value->dump();
  if (value->is_number_float()) return numberText(value->get<double>());
  return std::nullopt;
}

std::string description(const nlohmann::json* value) {
  if (!value) return "(null)";
  std::string out;
  describe(*value, 0, false, out);
  return out;
}

namespace {

// What the parts of a parsed value take on the heap (64-bit, with the
// allocator's own few bytes a block). A value's place in an array: its 16
// bytes three times over, since the storage grows by doubling and, as it
// grows, holds the old block and the new one twice as large at once.
constexpr std::size_t kBlockOverhead = 16;
constexpr std::size_t kArrayPlaceBytes = 3 * sizeof(nlohmann::json);
// A text's string object, and its block of characters (capacity of them)
// when they do not fit in the object itself.
std::size_t textBytes(std::size_t capacity) {
  std::size_t bytes = sizeof(std::string) + kBlockOverhead;
  if (capacity >= sizeof(std::string) / 2) bytes += capacity + 1 + kBlockOverhead;
  return bytes;
}
// An object member: a tree node holding its name (copied to its length) and its value.
std::size_t memberBytes(const std::string& name) {
  return 4 * sizeof(void*) + sizeof(nlohmann::json) + textBytes(name.size());
}
constexpr std::size_t kArrayBytes = sizeof(nlohmann::json::array_t) + kBlockOverhead;
constexpr std::size_t kObjectBytes = sizeof(nlohmann::json::object_t) + kBlockOverhead;

// Builds the parsed value from the library's events, keeping its place in an
// explicit stack (not by recursion), refusing to open a container past the
// nesting limit and to grow the value past its memory bound; the parse then
// stops at once. The parser calls it directly (no virtual calls). Texts and
// names are copied out of the lexer's buffer, as the library's own builder
// does: the copy takes exactly the text's room, and the buffer keeps its room
// for the next token rather than growing again from nothing.
class DepthBoundedBuilder {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  DepthBoundedBuilder(nlohmann::json& root, std::size_t maximumBytes) : root_(root), maximumBytes_(maximumBytes) {}

  bool null() { return put(nullptr, 0); }
  bool boolean(bool value) { return put(value, 0); }
  bool number_integer(number_integer_t value) { return put(value, 0); }
  bool number_unsigned(number_unsigned_t value) { return put(value, 0); }
  bool number_float(number_float_t value, const string_t&) { return put(value, 0); }
  bool string(string_t& value) { return put(value, textBytes(value.size())); }
  bool binary(binary_t& value) {
    const std::size_t bytes = value.size() + 2 * kBlockOverhead + sizeof(binary_t);
    return put(nlohmann::json::binary(std::move(value)), bytes);
  }
  bool start_object(std::size_t) { return open(nlohmann::json::value_t::object, kObjectBytes); }
  // The member is made at once (null until its value comes), as the library's
  // own builder makes it; a later value of the same name replaces the earlier one.
  bool key(string_t& name) {
    if (!afford(memberBytes(name))) return false;
    member_ = &(*open_.back()->get_ptr<nlohmann::json::object_t*>())[name];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(nlohmann::json::value_t::array, kArrayBytes); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) {
    errored_ = true;
    return false;
  }

  bool errored() const { return errored_; }

 private:
  // Counts what a value takes (its own heap blocks, and for an element its
  // place in the array); false past the bound.
  bool afford(std::size_t bytes) {
    if (bytes > maximumBytes_ - std::min(maximumBytes_, used_)) return false;
    used_ += bytes;
    return true;
  }
  // Places a value in the open container (an array's end, or the member
  // whose name came last), or as the root.
  template <class Value>
  nlohmann::json* place(Value&& value) {
    if (open_.empty()) {
      root_ = nlohmann::json(std::forward<Value>(value));
      return &root_;
    }
    if (auto* array = open_.back()->get_ptr<nlohmann::json::array_t*>()) {
      array->emplace_back(std::forward<Value>(value));
      return &array->back();
    }
    *member_ = nlohmann::json(std::forward<Value>(value));
    return member_;
  }
  template <class Value>
  bool put(Value&& value, std::size_t bytes) {
    return placeWithin(std::forward<Value>(value), bytes) != nullptr;
  }
  // Places the value when its bytes (and its place in an array) fit the
  // bound; the placed value, or nullptr.
  template <class Value>
  nlohmann::json* placeWithin(Value&& value, std::size_t bytes) {
    if (!open_.empty() && open_.back()->is_array()) bytes += kArrayPlaceBytes;
    if (!afford(bytes)) return nullptr;
    return place(std::forward<Value>(value));
  }
  bool open(nlohmann::json::value_t kind, std::size_t bytes) {
    if (open_.size() >= kMaximumNestingDepth) return false;
    nlohmann::json* container = placeWithin(kind, bytes);
    if (!container) return false;
    open_.push_back(container);
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  nlohmann::json& root_;
  const std::size_t maximumBytes_;
  std::size_t used_ = 0;
  std::vector<nlohmann::json*> open_;
  nlohmann::json* member_ = nullptr;  // the member whose value comes next
  bool errored_ = false;
};

}  // namespace

std::size_t maximumParsedBytesOfText(std::size_t textBytes) {
  if (textBytes > (kMaximumParsedBytes - kParsedBytesFloor) / kParsedBytesPerTextByte) return kMaximumParsedBytes;
  return kParsedBytesFloor + kParsedBytesPerTextByte * textBytes;
}

std::optional<nlohmann::json> parse(std::string_view text) {
  return parse(text, maximumParsedBytesOfText(text.size()));
}

std::optional<nlohmann::json> parse(std::string_view text, std::size_t maximumBytes) {
  nlohmann::json result;
  DepthBoundedBuilder builder(result, maximumBytes);
  const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  if (!parsed || builder.errored()) return std::nullopt;
  return result;
}

}  // namespace JSON
