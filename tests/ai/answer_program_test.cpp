#include "ai/answer_program.h"

#include <gtest/gtest.h>

#include <random>

#include "app/line_breaks.h"
#include "app/run_command.h"
#include "tests/ai/random_pieces.h"
#include "tests/ai/tiny_json.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using Lines = std::vector<std::string>;

TEST(ProgramFromAnswerTest, FencesBecomeStringQuotes) {
  struct Row {
    std::string name;
    std::string answer;
    Lines program;
  };
  const std::vector<Row> rows = {
      {"no fence: the program as it stands, ''' and \\N untouched",
       "print('''x''')\r\nprint(\"\\N\")\rend\n",
       {"print('''x''')", "print(\"\\N\")", "end"}},
      {"explanation, code, explanation",
       "下面是程序：\n```python\nprint(\"你好\")\n\nif a < b:\n    pass\n```\n说明。\n",
       {"'''", "下面是程序：", "'''", "print(\"你好\")", "", "if a < b:", "    pass", "'''",
        "说明。", "'''"}},
      {"fence first and last; indented and longer fences count; an inline one does not",
       "  ```Python3\nx = 1\n````\nuse ``` to fence\n```\ny = 2\n\t```",
       {"'''", "'''", "x = 1", "'''", "use ``` to fence", "'''", "y = 2", "'''", "'''"}},
      {"no joining: the service cut the pieces, not the lines",
       "```\nprint(a,\n      b)\nx = (1 or\n     2)\n```\n",
       {"'''", "'''", "print(a,", "      b)", "x = (1 or", "     2)", "'''", "'''"}},
      {"an unclosed block keeps the rule: the last quotes open a string",
       "看：\n```python\nprint(1)\n",
       {"'''", "看：", "'''", "print(1)", "'''"}},
      {"code keeps its own quotes and backslashes; explanation is made safe",
       "说明 ''' 和 C:\\Users\\x\n```\ns = '''a\\d'''\n```\n",
       {"'''", "说明 ''\\' 和 C:\\\\Users\\\\x", "'''", "s = '''a\\d'''", "'''", "'''"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ProgramFromAnswer(row.answer), row.program) << row.name;
  }
}

TEST(KeepInsidePlainStringTest, OnlyWhatWouldBreakTheStringChanges) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"plain 中文 text \"quoted\" 'single'", "plain 中文 text \"quoted\" 'single'"},
      {"'''", "''\\'"},
      {"''''''x''", "''\\'''\\'x''"},
      {"\\'''", "\\'''"},  // the first quote is escaped: no run of three
      {"\\n \\t \\\\ \\' \\\" \\a \\x41 \\u4e2d \\U0001F600 \\0 \\377",
       "\\n \\t \\\\ \\' \\\" \\a \\x41 \\u4e2d \\U0001F600 \\0 \\377"},
      {"\\N{BULLET} \\N", "\\\\N{BULLET} \\\\N"},
      {"\\x4 \\xg1 \\u12 \\U0010FFFF \\U00110000",
       "\\\\x4 \\\\xg1 \\\\u12 \\U0010FFFF \\\\U00110000"},
      {"\\d \\8 \\400 \\中", "\\\\d \\\\8 \\\\400 \\\\中"},
      {"ends with \\", "ends with \\\\"},
      {"\\\\N", "\\\\N"},  // an escaped backslash, then a plain N
  };
  for (const auto& [line, kept] : rows) {
    EXPECT_EQ(KeepInsidePlainString(line), kept) << line;
  }
}

// Compiles each program with warnings as errors and gives, for each, the
// values of its top-level string statements, or "ERROR" and Python's words.
std::vector<Lines> CompileWithPython(const std::vector<Lines>& programs) {
  testing::TempDir dir;
  std::vector<std::string> argv = {
      "python3", "-W", "error", "-c",
      "import ast, json, sys\n"
      "for path in sys.argv[1:]:\n"
      "    source = open(path, encoding='utf-8').read()\n"
      "    try:\n"
      "        compile(source, 'x', 'exec')\n"
      "        values = [n.value.value for n in ast.parse(source).body\n"
      "                  if isinstance(n, ast.Expr) and isinstance(n.value, ast.Constant)]\n"
      "    except Exception as e:\n"
      "        values = ['ERROR', repr(e)]\n"
      "    print(json.dumps(values))\n"};
  for (std::size_t i = 0; i < programs.size(); ++i) {
    std::string text;
    for (const std::string& line : programs[i]) text += line + "\n";
    testing::WriteFile(dir / std::to_string(i), text);
    argv.push_back(dir / std::to_string(i));
  }
  const CommandResult result = RunProgram(argv);
  EXPECT_TRUE(result.success);
  std::vector<Lines> values;
  for (const std::string& line : SplitFileText(result.output)) {
    std::optional<testing::JsonValue> parsed = testing::TinyJsonParser::Parse(line);
    EXPECT_TRUE(parsed.has_value()) << line;
    Lines strings;
    for (std::size_t i = 0; parsed && parsed->Element(i); ++i) {
      strings.push_back(std::get<std::string>(parsed->Element(i)->value));
    }
    values.push_back(std::move(strings));
  }
  return values;
}

// Pieces whose joins never form an escape that Python accepts, so that the
// value of the string is exactly the text.
const std::vector<std::string> kUnescapedPieces = {
    "'",      "''",          "'''", "\\N", "\\N{BULLET}", "\\x",  "\\xg",
    "\\u4e2", "\\U00110000", "\\d", "\\8", "\\777",       "\\中", "\"",
    "\"\"\"", "中文",        " ",   "z",   "\t",          "#",    "{"};
// Valid escapes and pieces that join into them as well.
const std::vector<std::string> kAnyPieces = {
    "'",     "''",  "'''",     "\\",          "\\\\",        "\\N", "\\N{BULLET}", "\\x", "\\x4",
    "\\x41", "\\u", "\\u4e2d", "\\U0001F600", "\\U00110000", "\\d", "\\n",         "\\0", "\\8",
    "\\777", "\"",  "中文",    " ",           "a",           "0",   "f",           "{",   "\\'"};

std::string RandomLine(std::mt19937& random, const std::vector<std::string>& pieces) {
  // A backslash at the end of a line would otherwise swallow the line break.
  return testing::JoinRandomPieces(random, pieces, 0, 10) + (random() % 4 == 0 ? "\\" : "");
}

// Whatever the explanation holds, the program compiles, the code between
// the fences is still code, and where the explanation uses no escape that
// Python accepts, each string's value is the explanation as written.
TEST(ProgramFromAnswerTest, ExplanationKeepsAValidProgramAndItsOwnText) {
  std::mt19937 random(4242);
  struct Case {
    Lines program;
    // Empty when only validity is checked.
    Lines values;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 400; ++i) {
    const bool exact = i % 2 == 0;
    const auto& pieces = exact ? kUnescapedPieces : kAnyPieces;
    const std::string before = RandomLine(random, pieces) + "\n" + RandomLine(random, pieces);
    const std::string after = RandomLine(random, pieces);
    cases.push_back({ProgramFromAnswer(before + "\n```python\nx = 1  # code\n```\n" + after),
                     exact ? Lines{"\n" + before + "\n", after.empty() ? "\n" : "\n" + after + "\n"}
                           : Lines{}});
  }
  std::vector<Lines> programs;
  for (const Case& c : cases) programs.push_back(c.program);
  const std::vector<Lines> values = CompileWithPython(programs);
  ASSERT_EQ(values.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(::testing::PrintToString(cases[i].program));
    ASSERT_EQ(values[i].size(), 2u) << ::testing::PrintToString(values[i]);
    EXPECT_NE(values[i][0], "ERROR");
    if (!cases[i].values.empty()) {
      EXPECT_EQ(values[i], cases[i].values);
    }
  }
}

}  // namespace
}  // namespace tavuno
