#include "ai/answer_program.h"

#include <gtest/gtest.h>

#include <random>

#include "base/line_breaks.h"
#include "process/run_command.h"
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
      {"an answer cut off inside a block ends with its code",
       "看：\n```python\nprint(1)\n",
       {"'''", "看：", "'''", "print(1)"}},
      {"cut off inside the closing fence: the backquotes close the block",
       "看：\n```python\nprint(1)\n``",
       {"'''", "看：", "'''", "print(1)", "'''", "'''"}},
      {"a block in a list item loses the indentation of its fence",
       "1. 运行：\n   ```python\n   for i in range(2):\n       print(i)\n  x = 1\n   ```\n",
       {"'''", "1. 运行：", "'''", "for i in range(2):", "    print(i)", "x = 1", "'''", "'''"}},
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

// Python programs as a service writes them between its fences; each one
// compiles with warnings as errors.
const std::vector<std::string> kCodeBlocks = {
    "for i in range(3):\n    print(\"第\", i, \"次\")\n",
    "def area(r):\n    \"\"\"圆的面积\"\"\"\n    return 3.14 * r ** 2\n\n\nprint(area(2))\n",
    "import turtle\nt = turtle.Turtle()\nfor _ in range(4):\n    t.forward(100)\n    t.left(90)\n",
    "s = '''多行\n字符串'''\nprint(s)\n",
    "path = 'C:\\\\Users\\\\x'\nprint(path, \"\\n\", r\"\\d+\")\n",
    "numbers = [1, 2,\n           3, 4]\nprint(sum(numbers))  # 求和\n",
    "name = input(\"名字：\")\nif name:\n    print(f\"你好，{name}！\")\nelse:\n    pass\n",
    "class Dog:\n    def bark(self):\n        return 'woof'\n\n\nprint(Dog().bark())\n",
};
// Lines of explanation, Markdown and all.
const std::vector<std::string> kExplanationLines = {
    "下面是程序：",
    "**注意**：`range(3)` 会得到 0、1、2。",
    "用 ''' 可以写多行字符串，\"\"\" 也行",
    "路径写成 C:\\new\\table 或 \\N{BULLET}",
    "- 要点一",
    "",
    "试试看！\\",
    "运行结果：`` `x` ``",
};
const std::vector<std::string> kOpeningFences = {"```python", "```Python", "```py", "```"};

// An answer of explanation and fenced blocks, with where each block's code
// begins and ends and how far its fences are indented.
struct GeneratedAnswer {
  std::string text;
  struct Block {
    std::size_t fence_start;
    std::size_t code_start;
    std::size_t code_end;
    std::size_t indent;
    std::string code;
  };
  std::vector<Block> blocks;
};

GeneratedAnswer GenerateAnswer(std::mt19937& random) {
  auto pick = [&](const std::vector<std::string>& from) -> const std::string& {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  auto explanation = [&](int most) {
    std::string text;
    for (int n = std::uniform_int_distribution<int>(0, most)(random); n > 0; --n) {
      text += pick(kExplanationLines) + "\n";
    }
    return text;
  };
  GeneratedAnswer answer;
  answer.text = explanation(2);
  for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n) {
    // A block inside a list item is indented with the item.
    const std::size_t indent = random() % 3 == 0 ? 3 : 0;
    const std::string margin(indent, ' ');
    if (indent > 0) answer.text += "1. 运行：\n";
    GeneratedAnswer::Block block{answer.text.size(), 0, 0, indent, pick(kCodeBlocks)};
    answer.text += margin + pick(kOpeningFences) + "\n";
    block.code_start = answer.text.size();
    for (const std::string& line : SplitFileText(block.code)) {
      answer.text += (line.empty() ? "" : margin) + line + "\n";
    }
    block.code_end = answer.text.size();
    answer.text += margin + "```\n";
    answer.blocks.push_back(block);
    answer.text += explanation(2);
  }
  if (random() % 2 == 0 && answer.text.ends_with('\n')) answer.text.pop_back();
  return answer;
}

// A cut at a random byte, moved back to the start of its character: the
// service's content arrives as JSON strings, which hold whole characters.
// Every other cut ends at a line break.
std::size_t RandomCut(const std::string& text, std::mt19937& random) {
  std::size_t cut = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
  if (random() % 2 == 0) {
    while (cut > 0 && text[cut - 1] != '\n') --cut;
  }
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// An answer cut off anywhere gives a program that compiles, unless the cut
// fell inside a block and left the code itself broken: then that code fails
// to compile on its own too. An answer cut before its first fence is no
// program of explanation and code yet; it stands as it is.
TEST(ProgramFromAnswerTest, AnswersCutAnywhereCompileUnlessTheCutCodeIsBroken) {
  std::mt19937 random(20261215);
  struct Case {
    std::string cut_answer;
    Lines program;
    // The code of the block the cut fell into, as far as it arrived.
    std::optional<std::string> cut_code;
  };
  std::vector<Case> cases;
  int before_any_fence = 0;
  for (int i = 0; i < 400; ++i) {
    const GeneratedAnswer answer = GenerateAnswer(random);
    const std::size_t cut = RandomCut(answer.text, random);
    Case c{answer.text.substr(0, cut), ProgramFromAnswer(answer.text.substr(0, cut)), {}};
    const auto& first = answer.blocks.front();
    if (cut < first.fence_start + first.indent + 3) {
      ++before_any_fence;
      EXPECT_EQ(c.program, SplitFileText(c.cut_answer));
      continue;
    }
    for (const auto& block : answer.blocks) {
      if (cut > block.code_start && cut < block.code_end) {
        std::string code;
        for (const std::string& line :
             SplitFileText(answer.text.substr(block.code_start, cut - block.code_start))) {
          code += line.substr(std::min(block.indent, line.size())) + "\n";
        }
        c.cut_code = code;
      }
    }
    cases.push_back(std::move(c));
  }

  std::vector<Lines> programs;
  for (const Case& c : cases) programs.push_back(c.program);
  const std::vector<Lines> compiled = CompileWithPython(programs);
  ASSERT_EQ(compiled.size(), cases.size());
  std::vector<std::size_t> failed;
  std::vector<Lines> code_alone;
  int cut_in_code = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].cut_code) ++cut_in_code;
    const bool compiles = compiled[i].empty() || compiled[i][0] != "ERROR";
    if (compiles) continue;
    SCOPED_TRACE(::testing::PrintToString(cases[i].cut_answer));
    if (!cases[i].cut_code) {
      ADD_FAILURE() << "cut outside the code, yet: " << ::testing::PrintToString(compiled[i])
                    << "\n"
                    << ::testing::PrintToString(cases[i].program);
      continue;
    }
    failed.push_back(i);
    code_alone.push_back(SplitFileText(*cases[i].cut_code));
  }
  const std::vector<Lines> alone = CompileWithPython(code_alone);
  ASSERT_EQ(alone.size(), failed.size());
  for (std::size_t k = 0; k < failed.size(); ++k) {
    const Case& c = cases[failed[k]];
    EXPECT_TRUE(!alone[k].empty() && alone[k][0] == "ERROR")
        << "the cut code compiles alone, the program not: "
        << ::testing::PrintToString(c.cut_answer) << "\n"
        << ::testing::PrintToString(c.program);
  }
  // The answers reach every kind of cut often enough to mean something.
  EXPECT_GT(cut_in_code, 100);
  EXPECT_GT(before_any_fence, 5);
  EXPECT_GT(failed.size(), 20u);
  EXPECT_LT(failed.size(), static_cast<std::size_t>(cut_in_code));
}

}  // namespace
}  // namespace tavuno
