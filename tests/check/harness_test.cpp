// The harness as the pupil's program meets it: run for real in the sandbox.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "check/drawing_compare.h"
#include "tests/check/sandbox_runner.h"

namespace tavuno {
namespace {

using testing::ReadyXServer;
using testing::RunInSandbox;

// With no terminal to echo what is typed, the answers must show up in the output themselves: the
// first prompt is followed by 12 and a line break, the promptless second input() leaves a bare 7,
// and then comes the sum 19.
TEST(HarnessTest, AnswersInputAndEchoesThemAfterThePrompt) {
  const RunOutcome run =
      RunInSandbox("a = input('数一：')\nb = input()\nprint(int(a) + int(b))\n", {"12", "7"});
  EXPECT_EQ(run.output, "数一：12\n7\n19\n");
  EXPECT_FALSE(run.error);
  EXPECT_FALSE(run.answers_ran_out);
}

// The loop never ends by itself, so it is the third input() without an answer that stops it. Its
// prompt is still printed, which is why the expected output ends in a prompt with no line break.
// The end is told by answers_ran_out, not by an error or the time limit.
TEST(HarnessTest, RunningOutOfAnswersStopsWithoutError) {
  const RunOutcome run =
      RunInSandbox("while True:\n    print('得到', input('猜：'))\n", {"1", "2"});
  EXPECT_EQ(run.output, "猜：1\n得到 1\n猜：2\n得到 2\n猜：");
  EXPECT_TRUE(run.answers_ran_out);
  EXPECT_FALSE(run.error);
  EXPECT_FALSE(run.time_limit);
}

// In plain Python seed() without an argument takes fresh randomness, so two runs would differ.
// Here both the two runs and the two numbers within one run must be equal.
TEST(HarnessTest, RandomIsSeededAlikeAndSeedWithoutArgumentKeepsIt) {
  const std::string program =
      "import random\nprint(random.randint(1, 1000000))\nrandom.seed()\n"
      "print(random.randint(1, 1000000))\n";
  const RunOutcome first = RunInSandbox(program);
  const RunOutcome second = RunInSandbox(program);
  EXPECT_EQ(first.output, second.output);
  const std::string lines = first.output;
  // The first half is cut after its line break, so that both halves have the form of a number and
  // a line break and can be compared as they are.
  const std::size_t break_at = lines.find('\n');
  // seed() went back to the fixed seed, so the same number comes again.
  EXPECT_EQ(lines.substr(0, break_at + 1), lines.substr(break_at + 1));
}

struct ErrorRow {
  std::string name;
  std::string program;
  std::string type;
  int line;
};

class HarnessErrorTable : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(HarnessErrorTable, ReportsTypeMessageAndThePupilsLine) {
  // The same answer goes to each row, but just IntOfText reads it: int('abc') is what raises its
  // ValueError.
  const RunOutcome run = RunInSandbox(GetParam().program, {"abc"});
  ASSERT_TRUE(run.error) << run.error_output;
  EXPECT_EQ(run.error->type, GetParam().type);
  EXPECT_TRUE(run.error->message.starts_with(GetParam().type + ":")) << run.error->message;
  EXPECT_EQ(run.error->line, GetParam().line);
  // Python's traceback for the pupil names the pupil's file, not the harness.
  EXPECT_EQ(run.error_output.find("<string>"), std::string::npos) << run.error_output;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HarnessErrorTable,
    ::testing::Values(ErrorRow{"NameError", "x = 1\nprint(y)\n", "NameError", 2},
                      ErrorRow{"IntOfText", "n = int(input())\n", "ValueError", 1},
                      ErrorRow{"InAFunction", "def f():\n    return 1 / 0\n\n\nf()\n",
                               "ZeroDivisionError", 2},
                      ErrorRow{"SyntaxError", "print(1)\nprint(2\n", "SyntaxError", 2},
                      ErrorRow{"IndentationError", "if True:\nprint(1)\n", "IndentationError", 2},
                      ErrorRow{"RecursionError", "def f():\n    f()\nf()\n", "RecursionError", 2}),
    [](const ::testing::TestParamInfo<ErrorRow>& info) { return info.param.name; });

// The bytes are read as python3 reads a file: a byte-order mark (as Windows
// Notepad saves) and a coding line decide.
TEST(HarnessTest, TheProgramsBytesAreCompiledAsPython3ReadsThem) {
  // An empty error_type means the run must end without an error. Rows with a SyntaxError expect
  // empty output, since a program that does not compile prints nothing.
  struct Row {
    std::string name;
    std::string program;
    std::string output;
    std::string error_type;
  };
  // A lone carriage return ends a line too, so WindowsLineEnds holds three statements. A
  // byte-order mark already says UTF-8, so a gbk coding line after it is a contradiction Python
  // refuses. Without a coding line the source is read as UTF-8, which the GBK bytes are not.
  for (const Row& row : {
           Row{"ByteOrderMark", "\xEF\xBB\xBFprint('一')\n", "一\n", ""},
           // "你好" in GBK.
           Row{"GbkWithItsCodingLine", "# -*- coding: gbk -*-\nprint('\xC4\xE3\xBA\xC3')\n",
               "你好\n", ""},
           Row{"WindowsLineEnds", "x = 1\r\nprint(x)\rprint(x + 1)\r\n", "1\n2\n", ""},
           Row{"ByteOrderMarkWithGbkCodingLine", "\xEF\xBB\xBF# coding: gbk\nprint(1)\n", "",
               "SyntaxError"},
           Row{"GbkWithoutCodingLine", "print('\xC4\xE3\xBA\xC3')\n", "", "SyntaxError"},
       }) {
    const RunOutcome run = RunInSandbox(row.program);
    EXPECT_EQ(run.output, row.output) << row.name << run.error_output;
    EXPECT_EQ(run.error ? run.error->type : "", row.error_type) << row.name << run.error_output;
  }
}

// A program that ends its own process leaves no report: it did not run to
// its end, whatever it printed before.
TEST(HarnessTest, EndingItsOwnProcessIsNoCleanEnd) {
  // os._exit skips Python's own flushing, so without flush=True the first half could be lost in
  // the buffer and the output check would fail.
  const RunOutcome run =
      RunInSandbox("import os\nprint('一半', flush=True)\nos._exit(0)\nprint('另一半')\n");
  EXPECT_EQ(run.output, "一半\n");
  ASSERT_TRUE(run.error);
  // An empty type marks an end that no Python exception explains; the message then carries the
  // exit status, even when it is 0.
  EXPECT_EQ(run.error->type, "");
  EXPECT_NE(run.error->message.find("退出码 0"), std::string::npos) << run.error->message;
}

// Whether a run asked for an answer at all, however it asked.
TEST(HarnessTest, SaysWhetherTheProgramReadInput) {
  for (const auto& [program, read] : std::vector<std::pair<std::string, bool>>{
           {"print(1)\n", false},
           {"if False:\n    input()\nprint(1)\n", false},
           {"input()\n", true},
           {"import sys\nsys.stdin.read()\n", true},
           {"import sys\nfor line in sys.stdin:\n    pass\n", true},
           {"print(1)\nprint(1 / 0)\n", false},
       }) {
    // Asking is what counts, not getting: the result must be the same with no answers as with one
    // waiting.
    EXPECT_EQ(RunInSandbox(program, {}).read_input, read) << program;
    EXPECT_EQ(RunInSandbox(program, {"1"}).read_input, read) << program;
  }
}

// Python's message quotes the type; the report must carry it whole.
TEST(HarnessTest, AMessageWithQuotesReachesTheCheck) {
  const RunOutcome run = RunInSandbox("print(\"a\" + 1)\n");
  ASSERT_TRUE(run.error) << run.error_output;
  EXPECT_EQ(run.error->message, "TypeError: can only concatenate str (not \"int\") to str");
  EXPECT_EQ(run.error->line, 1);
}

// exit() raises SystemExit, which counts as a normal end, unlike os._exit above, which leaves the
// harness no chance to report.
TEST(HarnessTest, ExitEndsTheProgramWithoutError) {
  const RunOutcome run = RunInSandbox("print(1)\nexit()\nprint(2)\n");
  EXPECT_EQ(run.output, "1\n");
  EXPECT_FALSE(run.error);
}

TEST(HarnessTest, ARunOutOfTimeLeavesTheOtherRunsTheirResults) {
  const std::vector<RunOutcome> runs = testing::RunAllInSandbox(
      "if input() == 'loop':\n    while True:\n        pass\nprint('done')\n",
      {{"loop"}, {"stop"}, {"stop"}}, std::nullopt, std::chrono::seconds(2));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[0].time_limit);
  // The answer "stop" is echoed before "done" is printed, hence two lines.
  for (std::size_t index : {1u, 2u}) {
    EXPECT_FALSE(runs[index].time_limit) << index;
    EXPECT_EQ(runs[index].output, "stop\ndone\n") << index << runs[index].error_output;
  }
}

// What a program prints reaches the check byte for byte, whatever the bytes
// (NULs, control characters, bytes that are no UTF-8), up to the same limit
// for every run, however much each byte takes to send.
TEST(HarnessTest, AnyBytesPrintedComeBackExactlyUpToTheLimit) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  // os.write sends raw bytes past Python's text encoding. The loop writes 4097 * 256 = 1,048,832
  // bytes, which must stay more than kRunOutputKept for the output to be cut.
  const std::vector<RunOutcome> runs = testing::RunAllInSandbox(
      "import os, sys\nos.write(2, bytes(range(256)))\n"
      "for i in range(4097):\n    os.write(1, bytes(range(256)))\n",
      {{}, {}});
  ASSERT_EQ(runs.size(), 2u);
  for (const RunOutcome& run : runs) {
    ASSERT_EQ(run.output.size(), kRunOutputKept) << run.error_output;
    EXPECT_TRUE(run.output_cut);
    EXPECT_EQ(run.output.substr(0, 256), every_byte);
    // The tail equals the whole sequence 0 to 255 only while kRunOutputKept is a multiple of 256.
    EXPECT_EQ(run.output.substr(kRunOutputKept - 256), every_byte);
    EXPECT_EQ(run.error_output, every_byte);
  }
}

// The harness starts Python without its site module and stands in for it.
TEST(HarnessTest, WhatSiteGivesAProgramIsThereAsUnderPlainPython) {
  const std::string program =
      "import sys\nprint([p for p in sys.path if p.endswith('dist-packages')])\n"
      "print(repr(exit), repr(quit), callable(help))\n";
  // -I shuts out the user's own settings and packages but still loads site, so this run shows what
  // the harness has to match.
  const ProgramEnd plain =
      testing::RunBounded({"/usr/bin/python3", "-I", "-c", program}, std::chrono::seconds(10));
  // Makes sure plain Python really printed site's text for quit; otherwise equal outputs would
  // prove little.
  ASSERT_NE(plain.output.find("Use quit()"), std::string::npos) << plain.error_output;
  const RunOutcome run = RunInSandbox(program);
  EXPECT_EQ(run.output, plain.output) << run.error_output;
}

TEST(HarnessTest, OnlyThePupilsFolderIsItsOwn) {
  const RunOutcome run =
      RunInSandbox("import os\nprint(os.getcwd(), os.listdir('.'), os.environ['HOME'])\n");
  EXPECT_EQ(run.output, "/check ['main.py'] /check\n");
}

// One X server serves the whole suite. The static pointer owns it from SetUpTestSuite until
// TearDownTestSuite deletes it.
class HarnessDrawingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = ReadyXServer().release(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // A fatal failure here keeps the test's body from running, so Draw can use server_ without
  // checking it.
  void SetUp() override { ASSERT_TRUE(server_) << "Xvfb did not start"; }
  RunOutcome Draw(const std::string& program, const Answers& answers = {}) {
    return RunInSandbox(program, answers, server_->Files());
  }
  static XServer* server_;
};

XServer* HarnessDrawingTest::server_ = nullptr;

// turtle.done() ends the program, so 'never' is not printed. The second program does not call it,
// and its drawing must be recorded all the same.
TEST_F(HarnessDrawingTest, RecordsTurtleLinesWithColoursAsRgb) {
  const RunOutcome named = Draw(
      "import turtle\nt = turtle.Turtle()\nt.speed(1)\nt.color('red')\nt.forward(100)\n"
      "turtle.done()\nprint('never')\n");
  const RunOutcome hex =
      Draw("import turtle\nt = turtle.Turtle()\nt.color('#ff0000')\nt.forward(100)\n");
  EXPECT_EQ(named.output, "");
  ASSERT_FALSE(named.drawing.empty()) << named.error_output;
  bool found_line = false;
  for (const CanvasItem& item : AllCanvasItems(named.drawing)) {
    // The coordinates are compared exactly, though -0.0 equals 0.
    if (item.kind == "line" && item.coords == std::vector<double>{0, 0, 100, 0}) {
      found_line = true;
      EXPECT_EQ(item.fill, "#ff0000");
    }
  }
  EXPECT_TRUE(found_line);
  EXPECT_TRUE(CompareDrawings(named.drawing, hex.drawing).same);
  // One step longer moves the line's end by a whole pixel, more than the half pixel that still
  // matches.
  const RunOutcome longer =
      Draw("import turtle\nt = turtle.Turtle()\nt.color('red')\nt.forward(101)\n");
  EXPECT_FALSE(CompareDrawings(longer.drawing, named.drawing).same);
}

// numinput gives a float, hence 6.0. Unlike answers to input(), those to dialogs are not echoed.
TEST_F(HarnessDrawingTest, TurtleDialogsTakeTheAnswers) {
  const RunOutcome run = Draw(
      "import turtle\nname = turtle.textinput('名字', '你叫什么？')\n"
      "n = turtle.numinput('数', '几条边？')\nprint(name, n)\n",
      {"小明", "6"});
  EXPECT_EQ(run.output, "小明 6.0\n") << run.error_output;
}

TEST_F(HarnessDrawingTest, RecordsTkWidgetsAtMainloop) {
  const RunOutcome run = Draw(
      "import tkinter as tk\nfrom tkinter import simpledialog\nroot = tk.Tk()\n"
      "name = simpledialog.askstring('名字', '你叫什么？')\n"
      "tk.Label(root, text='你好，' + name).pack()\ntk.Button(root, text='好').pack()\n"
      "root.mainloop()\n",
      {"小红"});
  // The sizes are asserted before indexing. Two children also means that the dialog left no widget
  // of its own in the record.
  ASSERT_EQ(run.drawing.size(), 1u) << run.error_output;
  ASSERT_EQ(run.drawing[0].children.size(), 2u);
  EXPECT_EQ(run.drawing[0].children[0].widget_class, "Label");
  EXPECT_EQ(run.drawing[0].children[0].text, "你好，小红");
  EXPECT_EQ(run.drawing[0].children[1].widget_class, "Button");
}

}  // namespace
}  // namespace tavuno
