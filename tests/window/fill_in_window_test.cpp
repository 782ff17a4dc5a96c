// Filling in blanks in the real window: what a double-click selects, what
// the ticks and crosses say under the pointer, and a blank click that finds
// nothing to blank.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "tests/window/pupil_window_fixture.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

class FillInWindowTest : public testing::PupilWindowFixture {
 protected:
  void DoubleClickAt(int line, int index) {
    int x = 0, y = 0;
    PointAt(line, index, x, y);
    MovePointer(x, y);
    ASSERT_EQ(testing::Xdotool("click --repeat 2 --delay 60 1"), 0);
    PumpEvents(std::chrono::milliseconds(200));
  }
};

TEST_F(FillInWindowTest, DoubleClickSelectsOneRunOfBlanksAndTypingFillsItIn) {
  OpenWindow();
  form().SynEdit1->SetText("for (□, □□) in pairs:\n    print(total, 'ab')\n");
  FocusEditor();
  const int second_run = static_cast<int>(std::string("for (□, □").size());
  DoubleClickAt(0, second_run);
  EXPECT_EQ(SelectedText(), "□□");
  Type("xy");
  EXPECT_EQ(form().SynEdit1->GetLine(0), "for (□, xy) in pairs:");

  const std::string call = "    print(total, 'ab')";
  DoubleClickAt(1, static_cast<int>(call.find("total")) + 2);
  EXPECT_EQ(SelectedText(), "total");
  DoubleClickAt(1, static_cast<int>(call.find("ab")) + 1);
  EXPECT_EQ(SelectedText(), "ab");
  DoubleClickAt(1, static_cast<int>(call.find(',')));
  EXPECT_EQ(SelectedText(), ",");
  // Selecting changed nothing.
  EXPECT_EQ(form().SynEdit1->GetText(), "for (□, xy) in pairs:\n" + call + "\n");
}

// The pointer resting on a mark in the gutter says what the mark means, and
// never shows the reference line.
TEST_F(FillInWindowTest, TicksAndCrossesExplainThemselvesUnderThePointer) {
  ShowTickAndCross("Down");
  ASSERT_EQ(form().SynEdit1->CheckMarkOn(0), LineCheck::Right);
  ASSERT_EQ(form().SynEdit1->CheckMarkOn(1), LineCheck::Wrong);
  PumpEvents(std::chrono::milliseconds(2000));

  const auto hover_mark = [this](int line) {
    int x = 0, y = 0;
    PointAtMark(line, x, y);
    // On its way, as a hand moves it.
    MovePointer(x + 40, y);
    PumpEvents(std::chrono::milliseconds(100));
    MovePointer(x, y);
    std::string shown;
    PumpUntil([&] { return !(shown = testing::ShownTooltip()).empty(); });
    return shown;
  };
  EXPECT_EQ(hover_mark(1), "这一行和参考答案还不一样");
  Screenshot("cross_tooltip.png");
  testing::Xdotool("mousemove --sync 0 0");
  PumpUntil([] { return testing::ShownTooltip().empty(); });
  EXPECT_EQ(hover_mark(0), "这一行填对了");
  testing::Xdotool("mousemove --sync 0 0");
  PumpUntil([] { return testing::ShownTooltip().empty(); });
  // A line without a mark has nothing to say.
  int x = 0, y = 0;
  PointAtMark(2, x, y);
  MovePointer(x, y);
  PumpEvents(std::chrono::milliseconds(1500));
  EXPECT_EQ(testing::ShownTooltip(), "");
  testing::Xdotool("mousemove --sync 0 0");
}

// Drawn digits that the code does not hold blank nothing; the status line
// says so until a click blanks something.
TEST_F(FillInWindowTest, ABlankClickThatBlanksNothingSaysSo) {
  AddExercise("sum", "x = 15\n");
  OpenWindow(std::make_unique<testing::FixedDraws>(
      std::vector<std::uint32_t>{3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 1, 2, 2, 2, 2, 1, 2, 2, 2, 2}));
  form().SynEdit1->SetText("print('hi')\n");
  form().Button4Click();
  EXPECT_EQ(form().SynEdit1->GetText(), "print('hi')\n");
  EXPECT_EQ(form().Label6->Caption(), "这次没有挖出空，再点一次试试");
  EXPECT_FALSE(form().Button1->Enabled());
  PumpEvents(std::chrono::milliseconds(1000));
  Screenshot("nothing_blanked.png");
  // Blanks made with no exercise to check them against: the sentence goes.
  form().SynEdit1->SetText("y = 7\n");
  form().Button4Click();
  EXPECT_EQ(form().SynEdit1->GetText(), "y = □\n");
  EXPECT_EQ(form().Label6->Caption(), "");

  // Blanks checked: the status line counts them, until a click finds none.
  Load("sum");
  form().Button4Click();
  ASSERT_EQ(form().SynEdit1->GetText(), "x = □5\n");
  EXPECT_EQ(form().Label6->Caption(), "已填对 0 / 1 行");
  form().Button4Click();
  EXPECT_EQ(form().SynEdit1->GetText(), "x = □5\n");
  EXPECT_EQ(form().Label6->Caption(), "这次没有挖出空，再点一次试试");
}

}  // namespace
}  // namespace tavuno
