/*
 * Checks how Chinese punctuation typed into Python code is found, replaced by ASCII and explained
 * in a hint. The finder walks one line from a given lexer state and can hand back the state at its
 * end, so a caller can go through a text line by line. Replacement starts from the same kind of
 * state and leaves the text of strings and comments alone.
 */
#include "editor/model/chinese_punctuation.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

// The found characters as "ascii@start" words, for compact tables.
std::string Found(std::string_view line, PythonLexState start = PythonLexState::Code) {
  // Each word ends in a space, so the expected strings do too, and a line with nothing to report
  // gives an empty string.
  std::string words;
  for (const ChinesePunctuation& found : FindChinesePunctuation(line, start)) {
    words += found.ascii + "@" + std::to_string(found.start) + " ";
  }
  return words;
}

TEST(ChinesePunctuation, FoundInCodeOnly) {
  struct Row {
    const char* line;
    PythonLexState start;
    const char* found;
  };
  // Offsets count bytes, and these characters take three each: in the first row the bracket at 5
  // is followed by the digit at 8 and the comma at 9. A doubled dash or ellipsis is reported once,
  // at its first byte.
  const Row rows[] = {
      {"print（1，2）", PythonLexState::Code, "(@5 ,@9 )@13 "},
      {"if x：", PythonLexState::Code, ":@4 "},
      {"a ＝ ５０", PythonLexState::Code, "=@2 5@6 0@9 "},
      {"x\u3000= 1", PythonLexState::Code, " @1 "},
      {"a——b……c", PythonLexState::Code, "_@1 ^@8 "},
      // Strings and comments keep their Chinese punctuation.
      {"print('你好，世界')", PythonLexState::Code, ""},
      {"s = \"a\\\"，\"；", PythonLexState::Code, ";@12 "},
      {"x = 1  # 注释：好", PythonLexState::Code, ""},
      {"，''' 引号", PythonLexState::Code, ",@0 "},
      {"还在字符串里，'''；", PythonLexState::TripleSingle, ";@24 "},
      // Chinese quotes make a string and ＃ a comment, as the pupil meant.
      {"print（“你好，世界”）", PythonLexState::Code, "(@5 \"@8 \"@26 )@29 "},
      {"x = ‘it's’", PythonLexState::Code, "'@4 '@11 "},
      {"“没有结尾，", PythonLexState::Code, "\"@0 "},
      // A second opening quote closes the first, whichever comes first.
      {"“a“，", PythonLexState::Code, "\"@0 \"@4 ,@7 "},
      {"‘a‘b’，", PythonLexState::Code, "'@0 '@4 '@8 ,@11 "},
      {"x = 1 ＃ 注释：", PythonLexState::Code, "#@6 "},
      // Full-width letters and Chinese names are valid Python.
      {"变量ａ = 1", PythonLexState::Code, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(Found(row.line, row.start), row.found) << row.line;
}

TEST(ChinesePunctuation, EndStateCarriesTripleQuotedStrings) {
  PythonLexState end = PythonLexState::Code;
  // The string is still open at the end of this line, so its comma is text and the next call must
  // begin in TripleSingle.
  FindChinesePunctuation("s = '''开始，", PythonLexState::Code, &end);
  EXPECT_EQ(end, PythonLexState::TripleSingle);
  FindChinesePunctuation("结束'''，", PythonLexState::TripleSingle, &end);
  EXPECT_EQ(end, PythonLexState::Code);
}

TEST(ChinesePunctuation, ReplacedByAsciiTwinsQuotesPairwise) {
  struct Row {
    const char* line;
    const char* fixed;
  };
  // A pair of Chinese quotes takes one kind of ASCII quote for both ends: double as a rule, but
  // single in the second row, where the text itself holds double quotes that would end the string
  // early.
  const Row rows[] = {
      {"print（“你好，世界”）", "print(\"你好，世界\")"},
      {"print（“他说\"好\"”）", "print('他说\"好\"')"},
      {"for i in range（３）：", "for i in range(3):"},
      {"a【0】 ＋＝ b——c ＃ 注释，", "a[0] += b_c # 注释，"},
      {"print('不变，')", "print('不变，')"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReplaceChinesePunctuation(row.line, PythonLexState::Code), row.fixed) << row.line;
  }
}

TEST(ChinesePunctuation, HintNamesTheCharacterAndItsTwin) {
  const auto found = FindChinesePunctuation("x：", PythonLexState::Code);
  ASSERT_EQ(found.size(), 1u);
  const std::string hint = ChinesePunctuationHint(found[0]);
  EXPECT_NE(hint.find("中文冒号"), std::string::npos);
  EXPECT_NE(hint.find("“:”"), std::string::npos);
}

}  // namespace
}  // namespace tavuno
