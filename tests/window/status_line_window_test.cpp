// The line under the editor in the real window: a verdict or a count there
// speaks of the text the editor holds now, and a wait that takes a while
// counts its seconds there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/ai/fake_chat_service.h"
#include "tests/support/main_loop_steps.h"
#include "tests/window/ai_window_fixture.h"
#include "tests/window/check_wait.h"

namespace tavuno {
namespace {

using testing::PumpEvents;
using Steps = testing::MainLoopSteps;

constexpr char kSame[] = "✔ 运行结果和参考程序一样！";

class StatusLineWindowTest : public testing::AiWindowFixture {
 protected:
  void Keys(const std::string& keys) {
    testing::FocusWindow(form().Window());
    form().SynEdit1->GrabFocus();
    PumpEvents(std::chrono::milliseconds(100));
    ASSERT_EQ(testing::Xdotool("key --delay 30 " + keys), 0);
    PumpEvents(std::chrono::milliseconds(200));
  }
  std::string Status() const { return form_->Label6->Caption(); }
  static void Screenshot(const std::string& name) {
    std::filesystem::create_directories(TAVUNO_BINARY_DIR "/screenshots");
    testing::SaveScreenshot(TAVUNO_BINARY_DIR "/screenshots/" + name);
  }
};

TEST_F(StatusLineWindowTest, AVerdictGoesWithItsTextAndItsExercise) {
  AddExercise("one", "print(1)\n");
  AddExercise("two", "print(1)\nprint(2)\n");
  OpenWindow();
  Load("one");
  form().Button10Click();
  testing::WaitForTheCheck(form());
  ASSERT_EQ(Status(), kSame);
  Load("two");
  EXPECT_EQ(Status(), "");

  form().Button10Click();
  testing::WaitForTheCheck(form());
  ASSERT_EQ(Status(), kSame);
  Keys("ctrl+End numbersign");
  EXPECT_EQ(Status(), "");
  // Undone, the text is the one that was judged again.
  Keys("ctrl+z");
  ASSERT_EQ(form().SynEdit1->GetText(), "print(1)\nprint(2)\n");
  EXPECT_EQ(Status(), kSame);

  // The same text loaded again is the work of another exercise.
  Load("one");
  form().Button10Click();
  testing::WaitForTheCheck(form());
  ASSERT_EQ(Status(), kSame);
  Load("one");
  EXPECT_EQ(Status(), "");
}

TEST_F(StatusLineWindowTest, TheCountGoesWithTheBlankClickUndoneAndComesBackWithItsRedo) {
  AddExercise("sum", "x = 15\ny = 2\n");
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{1, 2, 2, 2, 2}));
  Load("sum");
  form().Button4Click();
  ASSERT_EQ(form().SynEdit1->GetText(), "x = □5\ny = □\n");
  ASSERT_EQ(Status(), "已填对 0 / 2 行");
  Keys("ctrl+z");
  ASSERT_EQ(form().SynEdit1->GetText(), "x = 15\ny = 2\n");
  EXPECT_EQ(Status(), "");
  Keys("ctrl+shift+z");
  EXPECT_EQ(Status(), "已填对 0 / 2 行");

  // Blanks left: the check says so, until the pupil's typing changes what
  // it spoke of; then the count is back.
  form().Button10Click();
  testing::WaitForTheCheck(form());
  ASSERT_NE(Status(), "已填对 0 / 2 行");
  Keys("ctrl+End space");
  EXPECT_EQ(Status(), "已填对 0 / 2 行");
}

// Rounded seconds: one at half a second, two at one and a half.
TEST_F(StatusLineWindowTest, ALongCheckCountsItsSecondsUntilTheVerdict) {
  // A check does not wait for sleep(); this takes its time.
  AddExercise("slow",
              "import time\n"
              "end = time.monotonic() + 2.5\n"
              "while time.monotonic() < end:\n"
              "    pass\n"
              "print(1)\n");
  OpenWindow();
  Load("slow");
  std::vector<std::string> seen;
  Steps steps;
  steps.Then(200, [&] { seen.push_back(Status()); });
  steps.Then(800, [&] { seen.push_back(Status()); });
  steps.Then(1000, [&] {
    seen.push_back(Status());
    Screenshot("check-wait.png");
  });
  steps.Start();
  form().Button10->Click();
  testing::WaitForTheCheck(form());
  EXPECT_EQ(seen, (std::vector<std::string>{"", "正在检查… 1 秒", "正在检查… 2 秒"}))
      << Status() << ShownTexts();
  EXPECT_EQ(Status(), kSame);
}

// Cancelled, the request leaves the line as it was before.
TEST_F(StatusLineWindowTest, AnAiRequestCountsItsSecondsAndCancelledPutsTheLineBack) {
  testing::FakeChatService service(testing::ChatServiceMode::kSilent);
  UseService(service.endpoint_url());
  AddExercise("sum", "x = 15\ny = 2\n");
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{1, 2, 2, 2, 2}));
  Load("sum");
  form().Button4Click();
  ASSERT_EQ(Status(), "已填对 0 / 2 行");
  testing::FocusWindow(form().Window());
  std::vector<std::string> seen;
  Steps steps;
  steps.Then(1000, [&] { seen.push_back(Status()); });
  steps.Then(1000, [&] {
    seen.push_back(Status());
    Screenshot("ai-wait.png");
    testing::Xdotool("key Escape");
  });
  steps.Start();
  form().Button9->Click();
  EXPECT_EQ(seen, (std::vector<std::string>{"正在等 AI 回答… 1 秒", "正在等 AI 回答… 2 秒"}));
  EXPECT_EQ(Status(), "已填对 0 / 2 行");
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
}

}  // namespace
}  // namespace tavuno
