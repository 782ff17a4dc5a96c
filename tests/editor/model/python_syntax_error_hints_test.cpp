#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor/model/python_syntax_error.h"
#include "process/run_command.h"

namespace tavuno {
namespace {

using namespace std::string_literals;

// Runs the checker over each snippet in one python3, the one the editor's
// syntax check starts, with the same flags: a python3 start can cost a
// second on a busy machine. Each snippet gets the checker's own text with
// fresh globals and its own standard input and output.
constexpr const char* kRunEachSnippet = R"(import io, sys
checker = compile(sys.argv[1], "<checker>", "exec")
for snippet in sys.stdin.buffer.read().split(b"\0"):
    sys.stdin = io.TextIOWrapper(io.BytesIO(snippet))
    sys.stdout = io.StringIO()
    exec(checker, {"__name__": "__main__"})
    printed, sys.stdout = sys.stdout.getvalue(), sys.__stdout__
    print(printed, end="\0")
)";

// What the checker prints for each snippet; no snippet holds a NUL.
std::vector<std::string> CheckWithInstalledPython(const std::vector<std::string>& snippets) {
  const std::string python = FindProgram("python3");
  const gchar* argv[] = {python.c_str(),      "-I",   "-B", "-c", kRunEachSnippet,
                         kSyntaxCheckProgram, nullptr};
  GPid pid = 0;
  int input = -1, output = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL),
                                nullptr, nullptr, &pid, &input, &output, nullptr, &error)) {
    ADD_FAILURE() << error->message;
    g_clear_error(&error);
    return {};
  }
  std::string joined;
  for (const std::string& snippet : snippets) joined += (joined.empty() ? "" : "\0"s) + snippet;
  // The snippets are far smaller than a pipe's buffer, so this cannot block.
  EXPECT_EQ(::write(input, joined.data(), joined.size()), static_cast<ssize_t>(joined.size()));
  ::close(input);
  std::string printed;
  char buffer[4096];
  for (ssize_t got; (got = ::read(output, buffer, sizeof buffer)) > 0;) printed.append(buffer, got);
  ::close(output);
  ::waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  std::vector<std::string> outputs;
  for (std::size_t start = 0, end; (end = printed.find('\0', start)) != printed.npos;
       start = end + 1) {
    outputs.push_back(printed.substr(start, end - start));
  }
  return outputs;
}

// Broken code as beginners write it, and a part of the hint it must get.
// Each row goes through the installed python3, so a wording that a new
// Python brings shows up here.
TEST(PythonSyntaxErrorHints, BeginnersMistakesGetAChineseHintFromTheInstalledPython) {
  ASSERT_FALSE(FindProgram("python3").empty());
  struct Row {
    const char* snippet;
    const char* part;
  };
  const Row rows[] = {
      {"x = 1a\n", "数字后面紧跟着字母"},
      {"y = 2x + 1\n", "想做乘法要写 *"},
      {"x = 012\n", "不能用 0 开头"},
      {"print（'你好'）\n", "这里有一个中文的左括号“（”，请换成英文的 ("},
      {"print(a，b)\n", "这里有一个中文的逗号“，”，请换成英文的 ,"},
      {"x = input(“名字”)\n", "中文的左双引号““”，请换成英文的 \""},
      {"x = 5 × 3\n", "这里有一个数学里的乘号“×”，请换成英文的 *"},
      {"x = 1 → 2\n", "Python 不认识的字符“→”"},
      // Python 3.11.2 reports a digit followed by Chinese punctuation as an
      // invalid decimal literal, later versions as an invalid character.
      {"if x > 1：\n    pass\n", "中文"},
      {"print(\u30001)\n", "全角空格"},
      {"x = 'abc\n", "少了和开头配对的引号"},
      {"f'abc\n", "少了和开头配对的引号"},
      {"s = \"\"\"\nabc\n", "少了配对的三个引号"},
      {"if x > 1\n    pass\n", "少了英文冒号"},
      {"for i in range(3):\nprint(i)\n", "要缩进"},
      {"x = 1\n    y = 2\n", "多了空格"},
      {"if x:\n        a = 1\n    b = 2\n", "对不齐"},
      {"if x:\n\ta = 1\n        b = 2\n", "混用了 Tab 键和空格"},
      {"x = int(input()\nprint(x)\n", "没有关上"},
      {"print('a' + 1))\n", "右括号多余"},
      {"x = [1, 2)\n", "括号不配对"},
      {"x = [1 2]\n", "少了一个英文逗号"},
      {"print 'hi'\n", "print 是一个函数，调用时后面要加括号。你是不是想写 print(...)？"},
      {"if x = 1:\n    pass\n", "要写两个等号 ==。你是不是想用 '==' 或 ':=' 代替 '='？"},
      {"1 = x\n", "不能是数字或字符串。比较两个值"},
      {"x + 1 = 2\n", "不能是算式"},
      {"input('x') = y\n", "不能是函数调用"},
      {"True = 1\n", "不能当变量名"},
      {"return 1\n", "return 只能写在函数"},
      {"break\n", "break 只能写在 for 或 while 循环里面"},
      {"continue\n", "continue 只能写在 for 或 while 循环里面"},
      {"f'{x'\n", "f 字符串里的 { 少了配对的 }"},
      {"f'{}'\n", "不能空着"},
      {"f'{x}}'\n", "要写 }}"},
      {"f'{x!z}'\n", "! 后面只能写 s、r 或 a"},
      {"f'{a b}'\n", "少了一个英文逗号"},
      {"f'{x\\n}'\n", "反斜杠 \\"},
      {"try:\n    pass\nprint(1)\n", "except 或 finally"},
      {"def f:\n    pass\n", "少了左括号"},
      {"x = 1 if y\n", "还要有 else"},
      {"print(end='', 1)\n", "带名字的参数"},
      {"def f(x=1, y):\n    pass\n", "有默认值的参数"},
      {"print(end='', end='')\n", "参数 end 写了两次"},
      {"f(a+1=2)\n", "你是不是想写 \"==\"？"},
      {"x = \\ 1\n", "反斜杠 \\ 只能放在一行的最后"},
      {"d = {1: 2, 3}\n", "每个键后面要写冒号"},
      {"f = open('C:\\Users\\pupil')\n", "两个 \\\\"},
      {"x = '\xff'\n", "UTF-8"},
      {"x = 1 +\n", "语法错误"},
  };
  std::vector<std::string> snippets;
  for (const Row& row : rows) snippets.push_back(row.snippet);
  const std::vector<std::string> outputs = CheckWithInstalledPython(snippets);
  ASSERT_EQ(outputs.size(), snippets.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const SyntaxCheckOutcome outcome = ParseSyntaxCheckOutput(outputs[i]);
    ASSERT_EQ(outcome.kind, SyntaxCheckOutcome::Kind::Error) << rows[i].snippet << outputs[i];
    const std::string hint = SyntaxErrorHint(outcome.error);
    EXPECT_NE(hint.find(rows[i].part), std::string::npos) << rows[i].snippet << hint;
  }
}

// The wordings of the Python versions that are not installed here.
TEST(PythonSyntaxErrorHints, OtherPythonVersionsWordingsGetTheirHints) {
  struct Row {
    const char* message;
    const char* part;
  };
  const Row rows[] = {
      // 3.12 and 3.13
      {"unterminated f-string literal (detected at line 1)", "少了和开头配对的引号"},
      {"unterminated triple-quoted f-string literal (detected at line 2)", "三个引号"},
      {"f-string: valid expression required before '}'", "不能空着"},
      {"f-string: invalid conversion character 'z': expected 's', 'r', or 'a'", "s、r 或 a"},
      {"f-string: missing conversion character", "s、r 或 a"},
      {"f-string: expecting '}', or format specs", "少了配对的 }"},
      {"f-string: expecting '=', or '!', or ':', or '}'", "没写完"},
      {"invalid syntax. Perhaps you forgot a comma?", "少了一个英文逗号"},
      {"parameter without a default follows parameter with a default", "有默认值的参数"},
      {"expected argument value expression", "= 后面要写一个值"},
      {"Did you mean to use 'from ... import ...' instead?",
       "你是不是想用 'from ... import ...' 的写法？"},
      // 3.13
      {"Expected one or more names after 'import'", "模块的名字"},
      {"unterminated string literal (detected at line 1); perhaps you escaped the end quote?",
       "少了和开头配对的引号。是不是结尾的引号前面有个反斜杠"},
      // 3.11
      {"f-string: invalid syntax. Perhaps you forgot a comma?",
       "f 字符串的 {} 里面有错。是不是少了一个英文逗号"},
      {"f-string expression part cannot include '#'", "不能有 #"},
      {"f-string: expressions nested too deeply", "太多层"},
  };
  for (const Row& row : rows) {
    EXPECT_NE(ExplainSyntaxError(row.message).find(row.part), std::string::npos)
        << row.message << "\n"
        << ExplainSyntaxError(row.message);
  }
}

TEST(PythonSyntaxErrorHints, AMessageWithoutAHintShowsPythonsLineAlone) {
  for (const char* message : {"cannot delete function call", "'await' outside function",
                              "Generator expression must be parenthesized",
                              "f-string: lambda expressions are not allowed",
                              "something a future Python says. Did you mean nothing"}) {
    EXPECT_EQ(SyntaxErrorHint({0, 0, 1, message}), std::string("Python：") + message);
  }
  // The suggestion alone, since "invalid syntax" tells the pupil nothing more.
  EXPECT_EQ(SyntaxErrorHint({0, 3, 4, "invalid syntax. Perhaps you forgot a comma?"}),
            "Python：invalid syntax. Perhaps you forgot a comma?\n"
            "是不是少了一个英文逗号“,”？几样东西之间要用逗号隔开。");
  EXPECT_EQ(SyntaxErrorHint({0, 7, 8, "invalid character '，' (U+FF0C)"}),
            "Python：invalid character '，' (U+FF0C)\n这里有一个中文的逗号“，”，请换成英文的 ,");
}

}  // namespace
}  // namespace tavuno
