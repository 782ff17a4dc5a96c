/*
 * Checks the indentation the editor gives on Enter, Tab and Backspace in Python code. Each answer
 * comes from the text before the caret or its column; Enter also needs the lexer state the line
 * starts in, since a colon opens a block only when it is code.
 */
#include "editor/model/python_indent.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

TEST(PythonIndent, EnterKeepsTheIndentAndAddsALevelAfterABlockHead) {
  struct Row {
    const char* before_caret;
    PythonLexState start;
    const char* indent;
  };
  // The old indent is copied as it stands, tabs included, and four spaces are added if the last
  // code character is a colon. Blanks and a comment after the colon do not matter, and a colon
  // inside an open bracket counts too.
  const Row rows[] = {
      {"x = 1", PythonLexState::Code, ""},
      {"    x = 1", PythonLexState::Code, "    "},
      {"\tx = 1", PythonLexState::Code, "\t"},
      {"for i in range(3):", PythonLexState::Code, "    "},
      {"    if x:  ", PythonLexState::Code, "        "},
      {"else:  # 否则", PythonLexState::Code, "    "},
      {"print('a:')", PythonLexState::Code, ""},
      {"s = 'a:'", PythonLexState::Code, ""},
      {"x = 1  # note:", PythonLexState::Code, ""},
      {"    ", PythonLexState::Code, "    "},
      {"d = {1:", PythonLexState::Code, "    "},
      // Inside a triple-quoted string the text is not code.
      {"  text:", PythonLexState::TripleDouble, "  "},
      {"s = '''begin:", PythonLexState::Code, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IndentAfterBreak(row.before_caret, row.start), row.indent) << row.before_caret;
  }
}

TEST(PythonIndent, TabGoesToTheNextLevelAndBackspaceRemovesOne) {
  EXPECT_EQ(SpacesToNextLevel(0), 4);
  EXPECT_EQ(SpacesToNextLevel(1), 3);
  // On a level already, Tab goes a full level further, so the result is never 0.
  EXPECT_EQ(SpacesToNextLevel(4), 4);
  EXPECT_EQ(SpacesToNextLevel(7), 1);
  struct Row {
    const char* before_caret;
    int removed;
  };
  // Only a prefix made of spaces alone loses more than one character, back to the level below: six
  // spaces lose two, three lose all. An empty prefix, other text or a tab gives 1.
  const Row rows[] = {{"", 1},    {"    ", 4},  {"        ", 4}, {"      ", 2},
                      {"   ", 3}, {"    x", 1}, {"  \t", 1}};
  for (const Row& row : rows) {
    EXPECT_EQ(CharactersToUnindent(row.before_caret), row.removed)
        << '"' << row.before_caret << '"';
  }
}

}  // namespace
}  // namespace tavuno
