#include "editor/model/double_click_word.h"

#include <gtest/gtest.h>

#include <string>

namespace tavuno {
namespace {

struct DoubleClickCase {
  std::string line;
  // The character clicked, as the bytes before it.
  std::string before;
  std::string selected;
};

std::string Selected(const std::string& line, int index) {
  const ByteSpan span = DoubleClickSelection(line, index);
  return line.substr(static_cast<std::size_t>(span.start),
                     static_cast<std::size_t>(span.end - span.start));
}

TEST(DoubleClickSelection, TakesOneRunOfBlanksOrOneNameOrNumber) {
  const DoubleClickCase cases[] = {
      // Blanks: only the run the click stands in, never the punctuation.
      {"for (□, □□):", "for (", "□"},
      {"for (□, □□):", "for (□, ", "□□"},
      {"for (□, □□):", "for (□, □", "□□"},
      {"pr□□t(x)", "pr", "□□"},
      {"x = '□□'", "x = '□", "□□"},
      {"□", "", "□"},
      // Names stop at brackets, commas, quotes and dots.
      {"print(total, 'ab')", "pri", "print"},
      {"print(total, 'ab')", "print(t", "total"},
      {"print(total, 'ab')", "print(total, '", "ab"},
      {"turtle.forward(100)", "turtle.f", "forward"},
      {"my_list[i_2]", "my_list[i", "i_2"},
      {"你好 = 名字", "", "你好"},
      {"print（名字）", "print（", "名字"},
      // Numbers keep their point and exponent, and digits in a name are the name's.
      {"x = 3.14", "x = 3.1", "3.14"},
      {"x = 3.14", "x = 3", "3.14"},
      {"y = (1.5e-3, 2)", "y = (1.5e", "1.5e-3"},
      {"y = (1.5e-3, 2)", "y = (1.5e-3, ", "2"},
      {"z = .5 + 0x1F", "z = ", ".5"},
      {"z = .5 + 0x1F", "z = .5 + 0x", "0x1F"},
      {"a1.b2", "a1.b", "b2"},
      {"list2d", "list", "list2d"},
      {"x = 1_000", "x = 1_", "1_000"},
      // Punctuation and space go alone or as a run; past the end means the last character.
      {"f(a, b)", "f(a", ","},
      {"a.b", "a", "."},
      {"if x:    # c", "if x:  ", "    "},
      {"x = y", "x = y", "y"},
      {"", "", ""},
  };
  for (const DoubleClickCase& c : cases) {
    SCOPED_TRACE(c.line + " at " + std::to_string(c.before.size()));
    ASSERT_EQ(c.line.substr(0, c.before.size()), c.before);
    EXPECT_EQ(Selected(c.line, static_cast<int>(c.before.size())), c.selected);
  }
}

// Bytes that are no UTF-8 go one at a time and end the names around them;
// a click inside a character's bytes stands for the whole character.
TEST(DoubleClickSelection, OddBytesAndMiddlesOfCharacters) {
  const std::string odd =
      "ab\xFF"
      "cd";
  EXPECT_EQ(Selected(odd, 2), "\xFF");
  EXPECT_EQ(Selected(odd, 3), "cd");
  EXPECT_EQ(Selected("(□□)", 2), "□□");
  EXPECT_EQ(Selected("a 名字", 4), "名字");
}

}  // namespace
}  // namespace tavuno
