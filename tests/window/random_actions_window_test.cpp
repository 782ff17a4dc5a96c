// Thousands of random actions on the real window, from the start-up guide
// and from loaded exercises: after each one the editor's features must keep
// their per-line state for exactly the lines the editor holds, and nothing
// may be logged. TAVUNO_RANDOM_SEED repeats a run; a failure names its seed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/window/random_pupil.h"
#include "tests/window/window_fixture.h"

namespace tavuno {
namespace {

using testing::LinesOutOfStep;
using testing::ProblemLog;
using testing::PumpEvents;
using testing::RandomPupil;
using testing::Settle;

std::uint32_t SeedOfThisRun() {
  if (const char* seed = std::getenv("TAVUNO_RANDOM_SEED")) {
    return static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10));
  }
  return static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count() &
                                    0xFFFFFFFF);
}

class RandomActionsTest : public testing::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    AddExercise("sum", "x = 15\ny = 2\nprint(x + y)\n");
    AddExercise("loop",
                "# 数一数\n"
                "total = 0\n"
                "for i in range(10):\n"
                "    if i % 2 == 0:\n"
                "        total += i\n"
                "    else:\n"
                "        print('单数', i)\n"
                "print(\"合计：\", total)\n");
    AddExercise("strings",
                "text = '''第一行\n"
                "for while（）\n"
                "'''\n"
                "def show(a, b=3):\n"
                "    return [a, b, {'k': 9}]\n"
                "print(show(1))\n");
    std::string long_program;
    for (int i = 0; i < 80; ++i) {
      long_program += "def f" + std::to_string(i) + "(n):\n    return n * " +
                      std::to_string(i % 10) + "  # 第" + std::to_string(i) + "个\n";
    }
    AddExercise("long", long_program);
    AddExercise("empty", "");
  }

  // Runs `steps` random actions from what the window shows now; stops at
  // the first that leaves the lines out of step or logs a problem.
  void RunRandomActions(std::uint32_t seed, int steps, bool load_first) {
    ProblemLog problems;
    RandomPupil pupil(form(), seed);
    if (load_first) pupil.LoadExercise();
    for (int step = 0; step < steps; ++step) {
      pupil.Act();
      Settle();
      const std::string wrong = LinesOutOfStep(*form().SynEdit1, true) +
                                LinesOutOfStep(*form().SynEdit2, false) + problems.Text();
      if (!wrong.empty()) {
        FAIL() << "seed " << seed << " (TAVUNO_RANDOM_SEED=" << seed << " repeats it), step "
               << step << ": " << wrong << "\nlast actions: " << pupil.Recent();
      }
    }
  }

  void SetUpRun() {
    seed_ = SeedOfThisRun();
    // Printed first, so that even a crash leaves the seed behind.
    std::fprintf(stderr, "random actions from seed %u\n", seed_);
  }

  std::uint32_t seed_ = 0;
};

// A pupil's first act is often to select the guide and delete it.
TEST_F(RandomActionsTest, DeletingTheWholeGuideKeepsEveryFeatureOnTheLines) {
  ProblemLog problems;
  OpenWindow();
  RandomPupil pupil(form(), 1);
  pupil.SelectAll();
  pupil.Key(GDK_KEY_Delete);
  Settle();
  EXPECT_EQ(form().SynEdit1->LineCount(), 0);
  EXPECT_EQ(LinesOutOfStep(*form().SynEdit1, true), "");
  // The checks of the new text have run by now.
  PumpEvents(std::chrono::milliseconds(2500));
  pupil.Key(GDK_KEY_Return);
  pupil.Key(GDK_KEY_a);
  Settle();
  ASSERT_EQ(form().SynEdit1->LineCount(), 2);
  EXPECT_EQ(form().SynEdit1->GetLine(1), "a");
  EXPECT_EQ(LinesOutOfStep(*form().SynEdit1, true), "");
  EXPECT_EQ(problems.Text(), "");
}

// Each run starts from a fresh window, so the guide's first edit is made
// again and again in new ways.
TEST_F(RandomActionsTest, RandomActionsFromTheGuide) {
  SetUpRun();
  for (int run = 0; run < 12 && !HasFatalFailure(); ++run) {
    if (run > 0) form_.reset();
    OpenWindow();
    RunRandomActions(seed_ + static_cast<std::uint32_t>(run), 150, false);
  }
}

TEST_F(RandomActionsTest, RandomActionsOnLoadedExercises) {
  SetUpRun();
  OpenWindow();
  RunRandomActions(seed_, 2500, true);
}

}  // namespace
}  // namespace tavuno
