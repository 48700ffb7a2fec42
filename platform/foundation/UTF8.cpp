/*
 * Decodes UTF-8 one character at a time in decode(), the only place that judges well-formedness;
 * the functions that read text walk it by the lengths decode reports, so every reader splits a
 * text the same way. A byte that starts no well-formed sequence counts as a one-byte character, so
 * each walk advances at least one byte until the end. append() encodes the other way, and
 * withReplacements() uses both directions.
 */
#include "foundation/UTF8.h"

namespace UTF8 {

namespace {

unsigned char byteAt(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// length is 0 only at or past the end, then 1 until a whole sequence is proven, so every early
// return leaves 1 and callers step over a bad lead byte alone.
char32_t decode(std::string_view text, std::size_t at, std::size_t* length) {
  if (length) *length = 0;
  if (at >= text.size()) return kReplacementCharacter;
  if (length) *length = 1;
  const unsigned char lead = byteAt(text, at);
  if (lead < 0x80) return lead;
  std::size_t n;
  char32_t cp;
  // The allowed range of the second byte rules out overlong forms,
  // surrogates and values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // Leads C0 and C1 could only start overlong two-byte forms, and F5 and above values past
  // U+10FFFF, so they fall to the replacement below. Example: C3 A9 gives (0x03 << 6) | 0x29 =
  // 0xE9.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    cp = lead & 0x0F;
    // After E0 the second byte must be A0 or above, else the value would fit in two bytes; after
    // ED at most 9F, else it would be a surrogate D800 to DFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    cp = lead & 0x07;
    // F0 needs a second byte of 90 or above, else the form is overlong; F4 allows at most 8F, else
    // the value passes U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kReplacementCharacter;
  }
  // A sequence cut short by the end of the text is one bad lead byte; its remaining bytes are then
  // read as characters of their own.
  if (at + n > text.size()) return kReplacementCharacter;
  const unsigned char second = byteAt(text, at + 1);
  if (second < low || second > high) return kReplacementCharacter;
  // The loop starts at the second byte, already range-checked, so it too is checked as a
  // continuation and folded in, six bits per byte.
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char c = byteAt(text, at + k);
    if (!isContinuation(c)) return kReplacementCharacter;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (length) *length = n;
  return cp;
}

std::size_t sequenceLength(std::string_view text, std::size_t at) {
  std::size_t length = 0;
  decode(text, at, &length);
  return length;
}

bool isValid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    decode(text, i, &length);
    // Length 1 on a byte of 0x80 or above can only be a rejected byte, since every valid one-byte
    // character is ASCII.
    if (length == 1 && byteAt(text, i) >= 0x80) return false;
    i += length;
  }
  return true;
}

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> list;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = sequenceLength(text, i);
    list.push_back(text.substr(i, n));
    i += n;
  }
  return list;
}

std::size_t count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += sequenceLength(text, i)) ++n;
  return n;
}

// Walks from the start of the text, so the cost grows with index.
std::size_t byteOffset(std::string_view text, std::size_t index) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < index && i < text.size(); ++k) i += sequenceLength(text, i);
  return i;
}

// A character that would cross maximumBytes is left out whole: for "aé" (61 C3 A9) and 2 bytes the
// answer is 1.
std::size_t prefixBytes(std::string_view text, std::size_t maximumBytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = sequenceLength(text, i);
    if (i + n > maximumBytes) break;
    i += n;
  }
  return i;
}

std::string_view first(std::string_view text) { return text.substr(0, sequenceLength(text, 0)); }

std::string_view last(std::string_view text) {
  // The last character starts at most four bytes before the end.
  const std::size_t from = text.size() > 4 ? text.size() - 4 : 0;
  // Starting near the end keeps the cost independent of the text's length.
  std::size_t i = from;
  // Every byte that is not a continuation byte starts a character: walk on from one.
  while (i > 0 && i < text.size() && isContinuation(byteAt(text, i))) --i;
  std::size_t start = i;
  // The last start reached before the end is the answer; an empty text never enters the loop and
  // yields an empty view at 0.
  while (i < text.size()) {
    start = i;
    i += sequenceLength(text, i);
  }
  return text.substr(start);
}

std::string withReplacements(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    const char32_t cp = decode(text, i, &length);
    // Only rejected bytes are swapped, cp then being U+FFFD written as EF BF BD; well-formed
    // sequences are copied as they stand.
    if (length == 1 && byteAt(text, i) >= 0x80) {
      append(out, cp);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

void append(std::string& out, char32_t cp) {
  // Values past U+10FFFF and surrogates have no UTF-8 form, so they are encoded as U+FFFD instead.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Example: U+20AC gives E2 82 AC, from 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace UTF8
