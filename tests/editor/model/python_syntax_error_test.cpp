/*
 * Checks how a syntax checker's tab-separated output becomes a verdict with a marked range, and
 * how its English messages become Chinese help. Parsing gives a kind plus, for an error, a
 * zero-based line, start column and end column. The explanation is then looked up from the message
 * text alone, and the hint joins both languages.
 */
#include "editor/model/python_syntax_error.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

using Kind = SyntaxCheckOutcome::Kind;

TEST(PythonSyntaxError, ReadsTheCheckersOutput) {
  struct Row {
    const char* output;
    Kind kind;
    PythonSyntaxError error;
  };
  const Row rows[] = {
      {"OK\n", Kind::Clean, {}},
      {"ERROR\t1\t6\t1\t0\t'(' was never closed\n", Kind::Error, {0, 5, 6, "'(' was never closed"}},
      {"ERROR\t2\t1\t2\t6\texpected an indented block after 'for' statement on line 1\n",
       Kind::Error,
       {1, 0, 5, "expected an indented block after 'for' statement on line 1"}},
      {"ERROR\t2\t2\t2\t-1\tunexpected indent\n", Kind::Error, {1, 1, 2, "unexpected indent"}},
      {"ERROR\t3\t0\t0\t0\t(unicode error) invalid start byte\n",
       Kind::Error,
       {2, 0, 1, "(unicode error) invalid start byte"}},
      // What a killed or broken check leaves gives no verdict.
      {"", Kind::Unknown, {}},
      {"ERROR\t1\t6\t1\t0", Kind::Unknown, {}},
      {"ERROR\tx\t6\t1\t0\tmessage", Kind::Unknown, {}},
      {"ERROR\t0\t0\t0\t0\tno line", Kind::Unknown, {}},
      {"Traceback (most recent call last):\n", Kind::Unknown, {}},
  };
  for (const Row& row : rows) {
    const SyntaxCheckOutcome outcome = ParseSyntaxCheckOutput(row.output);
    EXPECT_EQ(outcome.kind, row.kind) << row.output;
    // For the other kinds the error's content is left open, so callers must look at the kind
    // first.
    if (row.kind == Kind::Error) {
      EXPECT_EQ(outcome.error, row.error) << row.output;
    }
  }
}

TEST(PythonSyntaxError, CommonMessagesGetAChineseSentence) {
  struct Row {
    const char* message;
    const char* part;
  };
  const Row rows[] = {
      {"invalid character '（' (U+FF08)", "中文"},
      {"invalid non-printable character U+3000", "空格"},
      {"unterminated string literal (detected at line 1)", "引号"},
      {"unterminated triple-quoted string literal (detected at line 3)", "引号"},
      {"expected ':'", "冒号"},
      {"unexpected indent", "多了空格"},
      {"unindent does not match any outer indentation level", "对不齐"},
      {"unmatched ')'", "多余"},
      {"'(' was never closed", "没有关上"},
      {"closing parenthesis ')' does not match opening parenthesis '['", "不配对"},
      {"invalid syntax", "语法错误"},
      {"invalid syntax. Perhaps you forgot a comma?", "逗号"},
  };
  for (const Row& row : rows) {
    EXPECT_NE(ExplainSyntaxError(row.message).find(row.part), std::string::npos) << row.message;
  }
  // A message without a translation gives an empty string, not a general sentence.
  EXPECT_EQ(ExplainSyntaxError("cannot delete function call"), "");
  EXPECT_EQ(SyntaxErrorHint({0, 0, 1, "expected ':'"}),
            "Python：expected ':'\n这一行的末尾少了英文冒号“:”。");
}

}  // namespace
}  // namespace tavuno
