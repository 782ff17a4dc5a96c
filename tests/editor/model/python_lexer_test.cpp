/*
 * Checks the Python lexer, which works on one line at a time. It reports spans of classified bytes
 * and returns the state the next line starts in, which is how strings reach over several lines.
 * Classes paints the spans into a string as long as the line, so that a whole result can be
 * compared at a glance.
 */
#include "editor/model/python_lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace tavuno {
namespace {

using S = PythonLexState;

// One letter per byte: k keyword, b built-in, n number, s string,
// c comment, d decorator, '.' plain code.
std::string Classes(const std::string& line, PythonLexState start, PythonLexState* end) {
  std::vector<TokenSpan> spans;
  *end = LexPythonLine(line, start, &spans);
  // Bytes that no span covers keep the dot.
  std::string classes(line.size(), '.');
  for (const TokenSpan& span : spans) {
    // Indexed by the token kind's number, so the letters must stand in the order of that enum.
    static constexpr char kLetters[] = {'k', 'b', 'n', 's', 'c', 'd'};
    for (int i = span.start; i < span.start + span.length; ++i) {
      classes[static_cast<std::size_t>(i)] = kLetters[static_cast<int>(span.kind)];
    }
  }
  return classes;
}

struct LexCase {
  std::string line;
  PythonLexState start;
  // As long as the line in bytes, not characters: a Chinese character takes three letters.
  std::string classes;
  PythonLexState end;
};

TEST(PythonLexer, ClassifiesEveryByteAndCarriesStringsOver) {
  // A backslash keeps the next quote from counting towards the closing three, even in a raw
  // string, so r'''raw\''' stays open. A single-quoted string goes on to the next line only after
  // a final backslash; otherwise the line's end closes it. Prefixes count only right before a
  // quote, so br alone is a name, and @ starts a decorator at the line's start but is an operator
  // in a @ b.
  const LexCase cases[] = {
      {"def f(x): return x", S::Code, "kkk.......kkkkkk..", S::Code},
      {"print(len(a), 3.5e-2, 0x1F)", S::Code, "bbbbb.bbb.....nnnnnn..nnnn.", S::Code},
      {"x = 'a#b'  # note", S::Code, "....sssss..cccccc", S::Code},
      {"s = \"it\\\"s\" if t else None", S::Code, "....sssssss.kk...kkkk.kkkk", S::Code},
      {"@app.route('/')", S::Code, "dddddddddd.sss.", S::Code},
      {"m = a @ b", S::Code, ".........", S::Code},
      {"f'{x}' rb\"\\d\" u'' Rf'y'", S::Code, "ssssss.ssssss.sss.sssss", S::Code},
      {"br = 1", S::Code, ".....n", S::Code},
      {"doc = \"\"\"start", S::Code, "......ssssssss", S::TripleDouble},
      {"still # inside", S::TripleDouble, "ssssssssssssss", S::TripleDouble},
      {"end\"\"\" + '''", S::TripleDouble, "ssssss...sss", S::TripleSingle},
      {"a \\''' b'''x", S::TripleSingle, "sssssssssss.", S::Code},
      {"r'''raw\\'''", S::Code, "sssssssssss", S::TripleSingle},
      {"'open \\", S::Code, "sssssss", S::SingleQuoted},
      {"goes on' + 1", S::SingleQuoted, "ssssssss...n", S::Code},
      {"'never closed", S::Code, "sssssssssssss", S::Code},
      {"变量1 = 2  # 注释", S::Code, "..........n..cccccccc", S::Code},
      {"", S::TripleDouble, "", S::TripleDouble},
      {"if True:", S::Code, "kk.kkkk.", S::Code},
  };
  for (const LexCase& c : cases) {
    SCOPED_TRACE(c.line);
    PythonLexState end{};
    EXPECT_EQ(Classes(c.line, c.start, &end), c.classes);
    EXPECT_EQ(end, c.end);
  }
}

}  // namespace
}  // namespace tavuno
