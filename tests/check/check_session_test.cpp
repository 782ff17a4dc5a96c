#include "check/check_session.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/check/sandbox_runner.h"

namespace tavuno {
namespace {

using testing::HostSandboxSettings;
using testing::RunBounded;

// Starts each program at once and ends it before returning, as the window's
// layer would from the main loop.
void StartNow(const ProgramStart& start, const std::function<void(ProgramEnd)>& on_end) {
  on_end(RunBounded(start.argv, start.time_limit, start.output_limit, start.user, true));
}

CheckResult Check(const std::string& pupil, std::optional<std::string> reference,
                  const StartProgram& start = StartNow) {
  CheckSession session(pupil, std::move(reference), HostSandboxSettings());
  std::optional<CheckResult> result;
  session.Start(start, [&](CheckResult done) { result = std::move(done); });
  // The verdict comes from the main loop.
  while (!result) g_main_context_iteration(nullptr, TRUE);
  return result ? *result : CheckResult{};
}

const std::string kReference =
    "# 测试输入: 3, 4\n# 测试输入: 10, 20\na = int(input('a='))\nb = int(input('b='))\n"
    "print('和', a + b)\nprint('积', a * b)\n";

TEST(CheckSessionTest, SameProgramIsSameAndRunsAreKept) {
  const CheckResult result = Check(kReference, kReference);
  EXPECT_EQ(result.verdict.kind, VerdictKind::kSame);
  EXPECT_EQ(result.inputs, (std::vector<Answers>{{"3", "4"}, {"10", "20"}}));
  ASSERT_EQ(result.pupil.size(), 2u);
  EXPECT_EQ(result.pupil[1].output, "a=10\nb=20\n和 30\n积 200\n");
  EXPECT_EQ(result.reference[1].output, result.pupil[1].output);
}

TEST(CheckSessionTest, ChangedProgramDiffersWhereItPrintsOtherwise) {
  std::string pupil = kReference;
  // The pupil's blanked input lines change nothing: inputs come from the
  // reference.
  pupil.replace(pupil.find("a * b"), 5, "a ** b");
  pupil.replace(pupil.find("10, 20"), 6, "1, 2");
  const CheckResult result = Check(pupil, kReference);
  EXPECT_EQ(result.verdict.kind, VerdictKind::kDifferent);
  EXPECT_EQ(VerdictDetail(result.verdict), "第 1 次运行，第 4 行不一样");
  EXPECT_EQ(result.inputs, (std::vector<Answers>{{"3", "4"}, {"10", "20"}}));
}

TEST(CheckSessionTest, WithoutReferenceTheProgramRunsAlone) {
  const CheckResult result = Check("print(1)\nprint(1 / 0)\n", std::nullopt);
  EXPECT_EQ(result.verdict.kind, VerdictKind::kNoReference);
  ASSERT_TRUE(result.verdict.error);
  EXPECT_EQ(result.verdict.error->line, 2);
  EXPECT_TRUE(result.reference.empty());
  // It reads no input, so one run shows all it does.
  EXPECT_EQ(result.pupil.size(), 1u);
  EXPECT_EQ(Check("print(input())\n", std::nullopt).pupil.size(), StandardRuns().size());
}

// Each side that read no input ran once for all; the other side keeps its
// runs, and the single run is compared with each of them.
TEST(CheckSessionTest, AProgramThatReadsNoInputIsComparedOnceWithEveryRun) {
  const std::string fixed = "print('a=3')\nprint('b=4')\nprint('和', 7)\nprint('积', 12)\n";
  const CheckResult pupil_fixed = Check(fixed, kReference);
  EXPECT_EQ(pupil_fixed.pupil.size(), 1u);
  EXPECT_EQ(pupil_fixed.reference.size(), 2u);
  EXPECT_EQ(pupil_fixed.verdict.difference, (LinePosition{1, 0}));
  const CheckResult reference_fixed =
      Check(kReference, "# 测试输入: 3, 4\n# 测试输入: 3, 4\n" + fixed);
  EXPECT_EQ(reference_fixed.pupil.size(), 2u);
  EXPECT_EQ(reference_fixed.reference.size(), 1u);
  EXPECT_EQ(reference_fixed.verdict.kind, VerdictKind::kSame);
  // An input() the program never reaches is no input read.
  EXPECT_EQ(Check("if False:\n    input()\nprint(1)\n", std::nullopt).pupil.size(), 1u);
}

// The number of runs the harness was asked for: the word after the
// program's path, the seed and the filter's path.
std::string RunsAskedFor(const std::vector<std::string>& argv) {
  const auto path = std::find(argv.rbegin(), argv.rend(), kSandboxProgram);
  const auto at = static_cast<std::size_t>(argv.rend() - path) - 1;
  return at + 3 < argv.size() ? argv[at + 3] : "";
}

TEST(CheckSessionTest, AProgramThatCannotAskForInputRunsOnce) {
  std::vector<std::string> asked;
  const auto recording = [&](const ProgramStart& start,
                             const std::function<void(ProgramEnd)>& on_end) {
    asked.push_back(RunsAskedFor(start.argv));
    StartNow(start, on_end);
  };
  const CheckResult result = Check("print('a=3')\n", kReference, recording);
  EXPECT_EQ(asked, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(result.pupil.size(), 1u);
  EXPECT_EQ(result.verdict.kind, VerdictKind::kDifferent);
  for (const char* program :
       {"n = input()\n", "import sys\nsys.stdin.read()\n",
        "import turtle\nturtle.numinput('a', 'b')\n",
        "from tkinter import simpledialog\nsimpledialog.askinteger('a', 'b')\n"})
    EXPECT_TRUE(MayReadInput(program)) << program;
  EXPECT_FALSE(MayReadInput("import turtle\nturtle.forward(100)\nprint('画完了')\n"));
}

TEST(CheckSessionTest, NothingRunsWithBlanksOrWithoutSandbox) {
  EXPECT_EQ(VerdictBeforeRunning("print(□)\n", std::nullopt)->kind, VerdictKind::kBlanksLeft);
  EXPECT_EQ(VerdictBeforeRunning("print(1)\n", "没有 bwrap")->kind, VerdictKind::kSandboxMissing);
  // A blank inside a Python comment does not stop the check; nullopt means that the programs may
  // run.
  EXPECT_EQ(VerdictBeforeRunning("print(1)  # □\n", std::nullopt), std::nullopt);
}

// A start that fails for every program must not read as two programs that
// printed the same nothing.
TEST(CheckSessionTest, ProgramsThatNeverStartedGiveNoVerdictOnTheWork) {
  for (const std::optional<std::string>& reference :
       {std::optional<std::string>(kReference), std::optional<std::string>()}) {
    CheckSession session(kReference, reference, HostSandboxSettings());
    std::optional<CheckResult> result;
    session.Start(
        [](const ProgramStart&, const std::function<void(ProgramEnd)>& on_end) {
          ProgramEnd not_started;
          not_started.started = false;
          on_end(not_started);
        },
        [&](CheckResult done) { result = std::move(done); });
    while (!result) g_main_context_iteration(nullptr, TRUE);
    EXPECT_EQ(result->verdict.kind, VerdictKind::kSandboxMissing);
    EXPECT_NE(result->verdict.reason.find("bubblewrap"), std::string::npos);
  }
}

// Once every program has ended only the verdict is awaited, on a thread of
// its own; a session given up meanwhile hears nothing more of it.
TEST(CheckSessionTest, ASessionDestroyedWhileJudgingDropsTheVerdict) {
  bool done = false;
  {
    CheckSession session(kReference, kReference, HostSandboxSettings());
    EXPECT_FALSE(session.Judging());
    session.Start(StartNow, [&](CheckResult) { done = true; });
    EXPECT_TRUE(session.Judging());
    EXPECT_FALSE(done) << "the verdict came before the main loop ran";
  }
  g_usleep(100'000);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(done);
}

TEST(CheckSessionTest, WindowModulesNeedTheDisplay) {
  EXPECT_TRUE(NeedsDisplay("import turtle\n"));
  EXPECT_TRUE(NeedsDisplay("from tkinter import simpledialog\n"));
  EXPECT_FALSE(NeedsDisplay("print('turtles')\n"));
}

}  // namespace
}  // namespace tavuno
