/*
 * Checks that NUL and each byte that is not part of valid UTF-8 are shown as one U+FFFD mark,
 * while other text stays as it is.
 */
#include "base/display_text.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

TEST(DisplayTextTest, ReplacesWhatAWidgetCannotHold) {
  const std::string mark = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"print('你好') □", "print('你好') □"},
      {"\xb4\xf2\xc0\xb4", mark + mark + mark + mark},  // GB18030 text
      {std::string("a\0b", 3), "a" + mark + "b"},
      {"\xC0\xAF", mark + mark},             // overlong
      {"\xED\xA0\x80", mark + mark + mark},  // surrogate
      {"\xE4\xBD", mark + mark},             // cut short
      {"\xF0\x9F\x90\xA2 ok", "\xF0\x9F\x90\xA2 ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayText(c.bytes), c.shown);
    // The two functions must agree: text is displayable exactly when DisplayText has nothing to
    // replace.
    EXPECT_EQ(IsDisplayable(c.bytes), c.bytes == c.shown);
  }
}

}  // namespace
}  // namespace tavuno
