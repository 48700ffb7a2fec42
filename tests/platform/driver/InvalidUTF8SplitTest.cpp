// Invalid UTF-8 is split into characters the same way by every reader of
// text: the counting and indexing of strings, the typing driver, the delete
// key and the text measure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/NSString.h"
#include "foundation/UTF8.h"
#include "graphics/TextMeasure.h"
#include "platform/uikit/UIKitTest.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UITextView.h"

namespace {

// Records, in step, the range and replacement text of every change a text view proposes to its
// delegate, and accepts each one, so the test can compare what typing and deleting sent with the
// expected characters.
class TypedPieces : public UITextViewDelegate {
 public:
  bool textView_shouldChangeTextInRange_replacementText(const std::shared_ptr<UITextView>&, NSRange range,
                                                        const std::string& text) override {
    ranges.push_back(range);
    pieces.push_back(text);
    return true;
  }
  std::vector<NSRange> ranges;
  std::vector<std::string> pieces;
};

class InvalidUTF8SplitTest : public UIKitTest {};

TEST_F(InvalidUTF8SplitTest, EveryReaderSplitsTheSameCharacters) {
  auto root = std::make_shared<UIViewController>();
  auto window = showWindow(root);
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> characters;
    std::size_t utf16Units;
  };
  // Each case gives the bytes, the characters every reader must split them into, and their UTF-16
  // length; in the invalid cases each stray byte stands alone as one character and one UTF-16
  // unit, so the cut sequence has two bytes, two characters and 2 units.
  const std::vector<Case> cases = {
      {"well-formed", "a\xE6\x96\xB0\xF0\x9F\x98\x80", {"a", "\xE6\x96\xB0", "\xF0\x9F\x98\x80"}, 4},
      {"a cut sequence", "\xE5\xAF", {"\xE5", "\xAF"}, 2},
      {"a stray continuation byte",
       "\x80"
       "a",
       {"\x80", "a"},
       2},
      {"an overlong slash", "\xC0\xAF", {"\xC0", "\xAF"}, 2},
      {"an overlong three-byte form", "\xE0\x80\xAF", {"\xE0", "\x80", "\xAF"}, 3},
      {"a surrogate", "\xED\xA0\x80", {"\xED", "\xA0", "\x80"}, 3},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {"\xF4", "\x90", "\x80", "\x80"}, 4},
      {"a cut emoji between letters",
       "a\xF0\x9F\x98"
       "b",
       {"a", "\xF0", "\x9F", "\x98", "b"},
       5},
      {"a byte never used", "\xE6\x96\xB0\xFF", {"\xE6\x96\xB0", "\xFF"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> split;
    for (auto piece : UTF8::characters(c.text)) split.emplace_back(piece);
    EXPECT_EQ(split, c.characters);
    // The name comparison picks out the one valid case; every other case must be rejected.
    EXPECT_EQ(UTF8::isValid(c.text), c.name == std::string("well-formed"));
    EXPECT_EQ(NSStringLength(c.text), c.characters.size());
    EXPECT_EQ(NSStringUTF16Length(c.text), c.utf16Units);
    // Character k must start at the sum of the byte sizes of the characters before it: for the
    // stray continuation byte, index 0 is at byte 0 and index 1 at byte 1.
    std::size_t offset = 0;
    for (std::size_t k = 0; k < c.characters.size(); ++k) {
      EXPECT_EQ(NSStringByteOffset(c.text, k), offset);
      offset += c.characters[k].size();
    }
    EXPECT_EQ(UTF8::last(c.text), c.characters.back());
    EXPECT_EQ(UTF8::first(c.text), c.characters.front());

    // Typed one character at a time, deleted again from the end.
    auto textView = std::make_shared<UITextView>(CGRectMake(0, 0, 300, 100));
    auto typed = std::make_shared<TypedPieces>();
    textView->setDelegate(typed);
    root->view()->addSubview(textView);
    // typeText sends the text one character at a time, so the delegate's pieces must equal the
    // split exactly.
    ASSERT_TRUE(driver.typeText(textView, c.text));
    EXPECT_EQ(typed->pieces, c.characters);
    EXPECT_EQ(textView->text(), c.text);
    // Deleting is checked only for invalid text with two or more characters. For the cut emoji
    // between letters, five characters, the delegate must be asked for range {4, 1}, and only the
    // final "b" goes.
    if (c.characters.size() > 1 && c.name != std::string("well-formed")) {
      EXPECT_TRUE(textView->deleteBackward());
      EXPECT_EQ(typed->ranges.back(), NSMakeRange(c.characters.size() - 1, 1));
      EXPECT_EQ(textView->text(), c.text.substr(0, c.text.size() - c.characters.back().size()));
    }
    // The view leaves the screen before the next case builds a new one, so no two text views are
    // ever showing together.
    textView->resignFirstResponder();
    textView->removeFromSuperview();

    // The measure shows each invalid byte as one replacement character.
    std::string shown;
    // A piece becomes one replacement character when it is a single byte of 0x80 or above that
    // counts as one character, as every invalid piece here does; ASCII and well-formed pieces pass
    // unchanged.
    for (const auto& piece : c.characters) {
      shown += UTF8::count(piece) == 1 && piece.size() == 1 && static_cast<unsigned char>(piece[0]) >= 0x80
                   ? "\xEF\xBF\xBD"
                   : piece;
    }
    TextStyle style;
    const auto layout = TextMeasure::layoutText(c.text, style);
    // Each case is short enough to fit on one line in the default style, so all shown text can be
    // compared on that line.
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0], shown);
  }
}

}  // namespace
