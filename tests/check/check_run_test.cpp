// A check as one asynchronous object: its steps come in order from the main
// loop, and a cancel or the end of its owner at any step ends everything it
// started, with one word (or none) to the owner.
#include "check/check_run.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "check/check_runner.h"

namespace tavuno {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kEndless[] = "while True:\n    pass\n";
constexpr char kDrawing[] = "import turtle\nturtle.forward(50)\nprint('画好了')\n";
constexpr char kEndlessDrawing[] = "import turtle\nturtle.forward(50)\nwhile True:\n    pass\n";

// Turns the main loop until `done` holds or `limit` has passed.
template <typename Done>
void TurnUntil(const Done& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done() && Clock::now() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1'000);
  }
}

// Calls `action` once from the main loop, `delay` from now.
class Later {
 public:
  Later(std::chrono::milliseconds delay, std::function<void()> action)
      : action_(std::move(action)),
        source_(g_timeout_add(static_cast<guint>(delay.count()), &Later::Run, this)) {}
  ~Later() {
    if (source_) g_source_remove(source_);
  }
  Later(const Later&) = delete;
  Later& operator=(const Later&) = delete;

 private:
  static gboolean Run(gpointer self) {
    auto* later = static_cast<Later*>(self);
    later->source_ = 0;
    later->action_();
    return G_SOURCE_REMOVE;
  }
  std::function<void()> action_;
  guint source_ = 0;
};

std::string Name(CheckStep step) {
  switch (step) {
    case CheckStep::kProbe:
      return "probe";
    case CheckStep::kHarness:
      return "harness";
    case CheckStep::kXServers:
      return "x-servers";
    case CheckStep::kRunning:
      return "running";
    case CheckStep::kJudging:
      return "judging";
  }
  return "?";
}

// What one check told its owner, and when.
struct Heard {
  std::vector<CheckStep> steps;
  std::vector<CheckRunEnd> ends;
  Clock::time_point cancelled_at;
  Clock::time_point ended_at;
  bool programs_running_at_end = false;
};

TEST(CheckRunTest, TheStepsComeInOrderAndTheRunnersOwnOnlyOnce) {
  CheckRunner runner;
  const auto check = [&runner](const std::string& pupil, const std::string& reference) {
    Heard heard;
    CheckRun run(runner, pupil, reference);
    run.Start([&](CheckRunEnd end) { heard.ends.push_back(std::move(end)); },
              [&](CheckStep step) { heard.steps.push_back(step); });
    EXPECT_TRUE(heard.ends.empty()) << "the end came from within Start";
    TurnUntil([&] { return !heard.ends.empty(); }, 30s);
    return heard;
  };
  const Clock::time_point started = Clock::now();
  const Heard first = check(kDrawing, kDrawing);
  // The servers are new: each is used once its socket appears, long before
  // the limit of ten seconds for one that never comes up.
  EXPECT_LT(Clock::now() - started, 5s);
  ASSERT_EQ(first.ends.size(), 1u);
  ASSERT_TRUE(first.ends[0].result);
  EXPECT_EQ(first.ends[0].result->verdict.kind, VerdictKind::kSame)
      << first.ends[0].result->verdict.reason;
  // Each program drew on a server of its own, which came up for it.
  ASSERT_EQ(first.ends[0].result->pupil.size(), 1u);
  EXPECT_FALSE(first.ends[0].result->pupil[0].error) << first.ends[0].result->pupil[0].error_output;
  EXPECT_FALSE(first.ends[0].result->pupil[0].drawing.empty());
  EXPECT_EQ(first.steps,
            (std::vector<CheckStep>{CheckStep::kProbe, CheckStep::kHarness, CheckStep::kXServers,
                                    CheckStep::kRunning, CheckStep::kJudging}));
  // The runner knows the sandbox now; a program that does not draw needs
  // no X server.
  const Heard second = check("print(1)\n", "print(2)\n");
  ASSERT_EQ(second.ends.size(), 1u);
  ASSERT_TRUE(second.ends[0].result);
  EXPECT_EQ(second.ends[0].result->verdict.kind, VerdictKind::kDifferent);
  EXPECT_EQ(second.steps, (std::vector<CheckStep>{CheckStep::kRunning, CheckStep::kJudging}));
}

// Where a cancel comes: as the step begins, or a while into it.
struct CancelRow {
  CheckStep step;
  std::chrono::milliseconds into;
  std::string pupil;
  std::string reference;
};

void PrintTo(const CancelRow& row, std::ostream* out) {
  *out << Name(row.step) << " +" << row.into.count() << "ms";
}

class CheckRunCancelTable : public ::testing::TestWithParam<CancelRow> {};

TEST_P(CheckRunCancelTable, EndsEverythingAndSaysCancelledOnce) {
  const CancelRow& row = GetParam();
  // A runner of its own, so that the probe and the harness are steps of
  // this check.
  CheckRunner runner;
  Heard heard;
  std::optional<Later> cancel;
  CheckRun run(runner, row.pupil, row.reference);
  const auto cancel_now = [&] {
    heard.cancelled_at = Clock::now();
    run.Cancel();
  };
  run.Start(
      [&](CheckRunEnd end) {
        heard.ended_at = Clock::now();
        heard.programs_running_at_end = runner.AnyRunning();
        heard.ends.push_back(std::move(end));
      },
      [&](CheckStep step) {
        heard.steps.push_back(step);
        if (step != row.step) return;
        if (row.into == 0ms) return cancel_now();
        cancel.emplace(row.into, cancel_now);
      });
  TurnUntil([&] { return !heard.ends.empty(); }, 30s);
  // Anything that would still come, comes now.
  TurnUntil([] { return false; }, 300ms);

  ASSERT_FALSE(heard.steps.empty());
  EXPECT_EQ(heard.steps.back(), row.step) << "a step began after the cancel";
  ASSERT_EQ(heard.ends.size(), 1u);
  EXPECT_TRUE(heard.ends[0].cancelled);
  EXPECT_FALSE(heard.ends[0].result) << "a cancelled check gave a verdict";
  EXPECT_FALSE(heard.ends[0].error);
  EXPECT_FALSE(heard.programs_running_at_end);
  // Endless programs are ended, not waited for to their time limit.
  EXPECT_LT(heard.ended_at - heard.cancelled_at, 2500ms);

  // Nothing cancelled was taken for an answer: the same runner checks as
  // if nothing had happened.
  std::optional<CheckRunEnd> next;
  CheckRun again(runner, kDrawing, kDrawing);
  again.Start([&](CheckRunEnd end) { next = std::move(end); });
  TurnUntil([&] { return next.has_value(); }, 30s);
  ASSERT_TRUE(next && next->result);
  EXPECT_EQ(next->result->verdict.kind, VerdictKind::kSame) << next->result->verdict.reason;
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, CheckRunCancelTable,
    ::testing::Values(CancelRow{CheckStep::kProbe, 0ms, kDrawing, kDrawing},
                      CancelRow{CheckStep::kProbe, 5ms, kDrawing, kDrawing},
                      CancelRow{CheckStep::kHarness, 0ms, kDrawing, kDrawing},
                      CancelRow{CheckStep::kHarness, 5ms, kDrawing, kDrawing},
                      CancelRow{CheckStep::kXServers, 0ms, kDrawing, kDrawing},
                      CancelRow{CheckStep::kXServers, 1ms, kDrawing, kDrawing},
                      // Both programs running, on their servers.
                      CancelRow{CheckStep::kRunning, 0ms, kEndlessDrawing, kEndlessDrawing},
                      CancelRow{CheckStep::kRunning, 1000ms, kEndlessDrawing, kEndlessDrawing},
                      // One program has ended, the other still runs.
                      CancelRow{CheckStep::kRunning, 1500ms, "print(1)\n", kEndless},
                      CancelRow{CheckStep::kRunning, 1500ms, kEndless, "print(1)\n"},
                      CancelRow{CheckStep::kJudging, 0ms, kDrawing, kDrawing}),
    [](const ::testing::TestParamInfo<CancelRow>& info) {
      std::string name = Name(info.param.step) + "_" + std::to_string(info.param.into.count());
      for (char& c : name)
        if (c == '-') c = '_';
      return name + "ms_" + std::to_string(info.index);
    });

// The owner may go at any step, as the window does when it is closed: the
// check ends with it, and no word of it comes after.
struct DestroyRow {
  CheckStep step;
  // The programs' files go with the check, which would end a program that
  // has not yet read its own: a while into the runs, only ending them does.
  std::chrono::milliseconds into;
};

void PrintTo(const DestroyRow& row, std::ostream* out) {
  *out << Name(row.step) << " +" << row.into.count() << "ms";
}

class CheckRunDestroyedTable : public ::testing::TestWithParam<DestroyRow> {};

TEST_P(CheckRunDestroyedTable, HearsNothingMoreAndLeavesNoProgramRunning) {
  CheckRunner runner;
  bool ended = false;
  bool at_step = false;
  auto run = std::make_unique<CheckRun>(runner, kEndlessDrawing, kEndlessDrawing);
  run->Start([&](CheckRunEnd) { ended = true; },
             [&](CheckStep step) { at_step = at_step || step == GetParam().step; });
  TurnUntil([&] { return at_step || ended; }, 30s);
  ASSERT_TRUE(at_step);
  TurnUntil([] { return false; }, GetParam().into);
  run.reset();
  const auto gone = Clock::now();
  TurnUntil([&] { return !runner.AnyRunning(); }, 10s);
  EXPECT_LT(Clock::now() - gone, 2500ms);
  TurnUntil([] { return false; }, 500ms);
  EXPECT_FALSE(ended);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, CheckRunDestroyedTable,
                         ::testing::Values(DestroyRow{CheckStep::kProbe, 0ms},
                                           DestroyRow{CheckStep::kHarness, 0ms},
                                           DestroyRow{CheckStep::kXServers, 0ms},
                                           DestroyRow{CheckStep::kRunning, 1000ms}),
                         [](const ::testing::TestParamInfo<DestroyRow>& info) {
                           std::string name = Name(info.param.step);
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace tavuno
