#include "process/command_words.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandLineTest, WordRules) {
  struct Case {
    std::string line;
    Words words;
  } cases[] = {
      {"bash -c \"idle Tavuno.py\" ", {"bash", "-c", "idle Tavuno.py"}},
      {"bash -c \"bash a.sh\"", {"bash", "-c", "bash a.sh"}},
      {"", {}},
      {" \t\r\n ", {}},
      {"a  b\tc\nd\re", {"a", "b", "c", "d", "e"}},
      {"'single quoted' x", {"single quoted", "x"}},
      {"pre\"fix mid\"post", {"pre\"fix mid\"post"}},  // inner quotes stay
      {"\"a b\"c", {"\"a b\"c"}},                      // does not end with the quote
      {"\"a 'b\" c", {"a 'b", "c"}},                   // the other quote does not close
      {"\"\"", {}},                                    // an empty quoted word is dropped
      {"\"unclosed word", {"\"unclosed word"}},
      {"'x\"", {"'x\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

}  // namespace
}  // namespace tavuno
