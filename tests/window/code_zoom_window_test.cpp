// The code's font size, changed with Ctrl and the keys or the wheel, and
// kept for the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/window/pupil_window_fixture.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

// Points the settings folder at a temporary directory, so that the font size a test chooses is
// written to a file the test can read back, and a later window in the same test finds it there.
class CodeZoomWindowTest : public testing::PupilWindowFixture {
 protected:
  void SetUp() override {
    PupilWindowFixture::SetUp();
    config_ = std::make_unique<testing::ScopedEnv>("XDG_CONFIG_HOME", config_dir_.path().string());
  }
  // The environment override outlasts the base teardown, so settings written during that teardown
  // would still land in the temporary folder.
  void TearDown() override {
    PupilWindowFixture::TearDown();
    config_.reset();
  }
  std::string Settings() { return testing::ReadFile(config_dir_.path() / "tavuno/editor.conf"); }
  GtkTextView* View() { return GTK_TEXT_VIEW(form().SynEdit1->Inner()); }
  // Gives the pixel height of the first line, spacing above and below included. It follows the
  // font, so it shows that a new size has really reached the text view.
  int LineHeight() {
    GtkTextIter first;
    gtk_text_buffer_get_start_iter(form().SynEdit1->Buffer(), &first);
    int y = 0, height = 0;
    gtk_text_view_get_line_yrange(View(), &first, &y, &height);
    return height;
  }
  int GutterWidth() { return gtk_text_view_get_border_window_size(View(), GTK_TEXT_WINDOW_LEFT); }
  // On X11 the wheel arrives as mouse buttons, 4 for up and 5 for down. Ctrl goes down and up
  // within one command, so it does not stay pressed for the next keys.
  void Wheel(bool with_control, int button) {
    int x = 0, y = 0;
    PointAt(2, 2, x, y);
    MovePointer(x, y);
    const std::string click = "click " + std::to_string(button);
    ASSERT_EQ(testing::Xdotool(with_control ? "keydown ctrl " + click + " keyup ctrl" : click), 0);
    PumpEvents(std::chrono::milliseconds(200));
  }

  testing::TempDir config_dir_;
  std::unique_ptr<testing::ScopedEnv> config_;
};

TEST_F(CodeZoomWindowTest, CtrlKeysAndTheWheelZoomInStepsAndTheGutterGrows) {
  OpenWindow();
  TSynEdit& editor = *form().SynEdit1;
  EXPECT_EQ(editor.CodeFontSize(), 16);
  const int design_height = LineHeight();
  const int design_gutter = GutterWidth();
  EXPECT_EQ(design_gutter, 61);
  FocusEditor();

  const struct {
    const char* keys;
    int size;
  } steps[] = {
      {"ctrl+equal", 18},  {"ctrl+plus", 20},  {"ctrl+shift+equal", 22},
      {"ctrl+KP_Add", 24}, {"ctrl+minus", 22}, {"ctrl+KP_Subtract", 20},
  };
  // The sizes build on each other in steps of 2: from 16 up to 24 in four presses, then back to
  // 20.
  for (const auto& step : steps) {
    Keys(step.keys);
    EXPECT_EQ(editor.CodeFontSize(), step.size) << step.keys;
  }
  EXPECT_GT(LineHeight(), design_height);

  // Eight more steps from 20 would give 36; the size stops at 32.
  for (int i = 0; i < 8; ++i) Keys("ctrl+equal");
  EXPECT_EQ(editor.CodeFontSize(), 32);
  EXPECT_GT(GutterWidth(), design_gutter);
  Screenshot("zoomed_editor.png");
  EXPECT_NE(Settings().find("CodeFontSize=32"), std::string::npos) << Settings();

  Wheel(true, 5);
  EXPECT_EQ(editor.CodeFontSize(), 30);
  Wheel(true, 4);
  EXPECT_EQ(editor.CodeFontSize(), 32);
  // The wheel alone still only scrolls.
  Wheel(false, 5);
  EXPECT_EQ(editor.CodeFontSize(), 32);
  // Twelve steps take 32 down to 8, and the thirteenth shows that 8 is the floor.
  for (int i = 0; i < 13; ++i) Keys("ctrl+minus");
  EXPECT_EQ(editor.CodeFontSize(), 8);
  // The gutter widens with large text but does not shrink below its design width.
  EXPECT_EQ(GutterWidth(), design_gutter);

  // Ctrl with a digit stays the bookmarks.
  Keys("ctrl+Home Down ctrl+shift+3 ctrl+Home ctrl+3");
  EXPECT_EQ(editor.BookmarkLine(3), 1);
  EXPECT_EQ(editor.CodeFontSize(), 8);
}

TEST_F(CodeZoomWindowTest, TheSizeIsKeptForTheNextStart) {
  OpenWindow();
  FocusEditor();
  Keys("ctrl+equal ctrl+equal");
  ASSERT_EQ(form().SynEdit1->CodeFontSize(), 20);
  const int zoomed_height = LineHeight();
  form_.reset();
  PumpEvents();
  OpenWindow();
  EXPECT_EQ(form().SynEdit1->CodeFontSize(), 20);
  EXPECT_EQ(LineHeight(), zoomed_height);

  // A size no one could have chosen is not used; the rest of the file stays.
  testing::WriteFile(config_dir_.path() / "tavuno/editor.conf",
                     "# kept\n\n[Editor]\nCodeFontSize=90\nOther=1\n");
  // The file was changed while the window was open, so closing must not write the old 20 back over
  // it.
  form_.reset();
  OpenWindow();
  EXPECT_EQ(form().SynEdit1->CodeFontSize(), 16);
  FocusEditor();
  Keys("ctrl+minus");
  // The step starts from the default 16, not from the rejected 90, and only the value changes: the
  // comment, the blank line and the other key survive.
  EXPECT_EQ(Settings(), "# kept\n\n[Editor]\nCodeFontSize=14\nOther=1\n");
}

}  // namespace
}  // namespace tavuno
