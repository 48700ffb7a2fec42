#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// Readings of parsed JSON shared by the whole system. A value is passed as a
// pointer: nullptr means absent.
namespace JSON {

// The value under key; absent when the key is missing, its value is JSON null,
// or the receiver is not an object.
const nlohmann::json* objectOrNil(const nlohmann::json& object, std::string_view key);
const nlohmann::json* objectOrNil(const nlohmann::json* object, std::string_view key);
// The element at index; absent past the end, for JSON null, or when the
// receiver is not an array.
const nlohmann::json* objectOrNilAtIndex(const nlohmann::json& array, std::size_t index);
// Plain lookup: absent only when the key is missing (a JSON null is returned).
const nlohmann::json* lookup(const nlohmann::json& object, std::string_view key);

// The platform's integer value: a number is truncated; a text gives its leading
// decimal integer after optional spaces and sign; anything else gives 0.
long long integerValue(const nlohmann::json* value);
// The platform's floating value: a number as it is; a text its leading decimal number.
double doubleValue(const nlohmann::json* value);
// The platform's boolean value: a number is true when not zero; a text is true
// when, after optional spaces, sign and zeros, it starts with Y, y, T, t or 1-9.
bool boolValue(const nlohmann::json* value);
// The same readings of plain texts.
long long integerValueOfText(std::string_view text);
double doubleValueOfText(std::string_view text);
bool boolValueOfText(std::string_view text);

// Text of a string, or the decimal text of a number (integers without a
// fraction); absent for anything else.
std::optional<std::string> stringValue(const nlohmann::json* value);

// The platform's text description of a value, as "%@" formats it: absent gives
// "(null)", JSON null "<null>", a text itself, an object or array its
// multi-line description.
std::string description(const nlohmann::json* value);

// Deepest nesting of arrays and objects a parsed text may have. A portal
// reply or a push payload nests a handful of levels; the limit keeps every
// later walk of a parsed value (copying, comparing, describing, freeing) far
// from the end of the stack, and stops a hostile text early, before it has
// cost memory or time.
inline constexpr std::size_t kMaximumNestingDepth = 512;

// Most memory a parsed value may take. A parsed value takes from about its
// text (long texts) to about thirty times it (a list of empty objects); a
// portal reply of records takes four to eight times its text, a few
// megabytes at most. A text may become at most kParsedBytesPerTextByte times
// its size plus kParsedBytesFloor, and never more than kMaximumParsedBytes:
// every real reply stays under the floor, and no reply, however it is
// shaped, becomes more than a few times its size in memory.
inline constexpr std::size_t kParsedBytesPerTextByte = 4;
inline constexpr std::size_t kParsedBytesFloor = 16u * 1024 * 1024;
inline constexpr std::size_t kMaximumParsedBytes = 128u * 1024 * 1024;
// The bound above for a text of textBytes bytes.
std::size_t maximumParsedBytesOfText(std::size_t textBytes);

// Parses text; absent when it is not valid JSON. Text nested deeper than
// kMaximumNestingDepth is not valid JSON here: the parse stops at the first
// bracket past the limit, without recursion. Nor is text whose value would
// take more than maximumBytes in memory (counted as it grows, as the heap
// holds it: every value's place, the heap block of each text, container and
// object member, with the allocator's own bytes): the parse stops as it
// reaches the bound. Every reply, payload and file of the system is parsed
// through this function, under the bound of its size.
std::optional<nlohmann::json> parse(std::string_view text);
std::optional<nlohmann::json> parse(std::string_view text, std::size_t maximumBytes);

}  // namespace JSON
