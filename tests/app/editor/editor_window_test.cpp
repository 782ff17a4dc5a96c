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
    form().lst1->SelectAndShow(static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin()));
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

}  // namespace
}  // namespace tavuno
