// The editor's checks and keys in the real window, driven as the pupil does.
#include <gtest/gtest.h>

#include "tests/app/window_fixture.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

class EditorWindowTest : public testing::WindowFixture {
 protected:
  void Load(const std::string& name) {
    const auto& items = form().lst1->Items();
    form().lst1->SelectAndShow(
        static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin()));
    form().lst1Click();
    PumpEvents();
  }
  // The keys go through the window system to the editor, as typed.
  void FocusEditor() {
    testing::FocusWindow(form().Window());
    form().SynEdit1->GrabFocus();
    PumpEvents(std::chrono::milliseconds(200));
  }
  void Keys(const std::string& keys) {
    ASSERT_EQ(testing::Xdotool("key --delay 30 " + keys), 0);
    PumpEvents(std::chrono::milliseconds(200));
  }
  void Type(const std::string& text) {
    ASSERT_EQ(testing::Xdotool("type --delay 30 '" + text + "'"), 0);
    PumpEvents(std::chrono::milliseconds(200));
  }
};

TEST_F(EditorWindowTest, UndoNeverCrossesALoadButTakesBackAnAiAnswer) {
  AddExercise("a", "print('a')\n");
  AddExercise("b", "print('b')\n");
  OpenWindow();
  Load("a");
  Load("b");
  FocusEditor();
  Keys("ctrl+z ctrl+z");
  EXPECT_EQ(form().SynEdit1->GetText(), "print('b')\n");
  EXPECT_EQ(form().edt1->Text(), "b");

  // An answer from the AI that cleared the pupil's text can be taken back.
  form().SynEdit1->SetLines({"print('ai')"});
  Keys("ctrl+z");
  EXPECT_EQ(form().SynEdit1->GetText(), "print('b')\n");
}

TEST_F(EditorWindowTest, BlanksFilledInGetTicksCrossesAndTheTitlesCount) {
  const std::string exercise = "x = 15\ny = 2\nprint(x + y)\n";
  AddExercise("sum", exercise);
  // The digits 1 and 2 are drawn.
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{1, 2, 2, 2, 2}));
  Load("sum");
  form().Button4Click();
  ASSERT_EQ(form().SynEdit1->GetText(), "x = □5\ny = □\nprint(x + y)\n");
  EXPECT_EQ(form().Caption(), "Tavuno — 已填对 0 / 2 行");

  FocusEditor();
  Keys("ctrl+Home Right Right Right Right Delete 1");
  // Nothing until the pupil pauses.
  EXPECT_EQ(form().SynEdit1->CheckMarkOn(0), LineCheck::NoMark);
  PumpEvents(std::chrono::milliseconds(1000));
  EXPECT_EQ(form().SynEdit1->CheckMarkOn(0), LineCheck::Right);
  EXPECT_EQ(form().Caption(), "Tavuno — 已填对 1 / 2 行");
  // Leaving a line judges it at once.
  Keys("Down End BackSpace 3 Down");
  EXPECT_EQ(form().SynEdit1->CheckMarkOn(1), LineCheck::Wrong);
  EXPECT_EQ(form().SynEdit1->CheckMarkOn(2), LineCheck::NoMark);
  EXPECT_EQ(form().Caption(), "Tavuno — 已填对 1 / 2 行");
  // A line added above moves the marks with their lines.
  Keys("ctrl+Home Return");
  PumpEvents(std::chrono::milliseconds(1000));
  EXPECT_EQ(form().SynEdit1->CheckMarkOn(1), LineCheck::Right);
  EXPECT_EQ(form().SynEdit1->CheckMarkOn(2), LineCheck::Wrong);
  testing::SaveScreenshot(TAVUNO_BINARY_DIR "/blank_checks.png");

  // Undo takes the pupil's typing back, then the blank click with the checks.
  Keys("ctrl+z");
  EXPECT_EQ(form().SynEdit1->CheckMarkOn(0), LineCheck::Right);
  for (int undo = 0; undo < 8 && form().SynEdit1->BlankCheckActive(); ++undo) {
    EXPECT_NE(form().SynEdit1->GetText(), exercise);
    Keys("ctrl+z");
  }
  EXPECT_EQ(form().SynEdit1->GetText(), exercise);
  EXPECT_EQ(form().Caption(), "Tavuno");
  Keys("ctrl+shift+z");
  EXPECT_EQ(form().Caption(), "Tavuno — 已填对 0 / 2 行");

  // A new exercise ends the checking.
  Load("sum");
  EXPECT_FALSE(form().SynEdit1->BlankCheckActive());
  EXPECT_EQ(form().Caption(), "Tavuno");
}

TEST_F(EditorWindowTest, NoCheckingAgainstThePlaceholderReference) {
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{1, 1, 1, 1, 1}));
  form().SynEdit1->SetText("x = 1\n");
  form().Button4Click();
  ASSERT_EQ(form().SynEdit1->GetText(), "x = □\n");
  EXPECT_FALSE(form().SynEdit1->BlankCheckActive());
  EXPECT_EQ(form().Caption(), "Tavuno");
}

}  // namespace
}  // namespace tavuno
