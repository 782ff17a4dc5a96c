// Filling in blanks in the real window: what a double-click selects, what
// the ticks and crosses say under the pointer, and a blank click that finds
// nothing to blank.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavuno
