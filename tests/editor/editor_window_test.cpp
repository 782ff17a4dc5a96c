// The editor's checks and keys in the real window, driven as the pupil does.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "tests/window/pupil_window_fixture.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

// The keys, the pointer and the tooltips go through the window system, as
// the pupil's do.
class EditorWindowTest : public testing::PupilWindowFixture {};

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
  // A bookmark stays visible beside a tick.
  form().SynEdit1->ToggleBookmark(1);
  testing::SaveScreenshot(TAVUNO_BINARY_DIR "/blank_checks.png");
  EXPECT_EQ(form().SynEdit1->BookmarkLine(1), 1);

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

TEST_F(EditorWindowTest, ChinesePunctuationIsUnderlinedExplainedAndFixedByF8) {
  OpenWindow();
  form().SynEdit1->SetText("print（“你好，世界”）\nif x：\n");
  FocusEditor();
  int x = 0, y = 0;
  PointAt(1, 4, x, y);  // the Chinese colon
  ASSERT_EQ(testing::Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)), 0);
  std::string tooltip;
  PumpUntil([&] { return !(tooltip = testing::ShownTooltip()).empty(); });
  EXPECT_NE(tooltip.find("中文冒号"), std::string::npos) << tooltip;
  testing::SaveScreenshot(TAVUNO_BINARY_DIR "/chinese_punctuation.png");

  Keys("F8");
  EXPECT_EQ(form().SynEdit1->GetText(), "print(\"你好，世界\")\nif x:\n");
  Keys("ctrl+z");
  EXPECT_EQ(form().SynEdit1->GetText(), "print（“你好，世界”）\nif x：\n");

  // The same from the editor's right-click menu.
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  g_signal_emit_by_name(form().SynEdit1->Inner(), "populate-popup", menu);
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  GtkWidget* fix = nullptr;
  for (GList* item = items; item; item = item->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
    if (child && GTK_IS_LABEL(child) &&
        std::string(gtk_label_get_text(GTK_LABEL(child))) == "改正中文标点 (F8)") {
      fix = GTK_WIDGET(item->data);
    }
  }
  g_list_free(items);
  ASSERT_NE(fix, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(fix));
  EXPECT_EQ(form().SynEdit1->GetText(), "print(\"你好，世界\")\nif x:\n");
  gtk_widget_destroy(menu);
  g_object_unref(menu);
}

TEST_F(EditorWindowTest, EnterTabAndBackspaceIndentAsInAPythonEditor) {
  OpenWindow();
  form().SynEdit1->Clear();
  FocusEditor();
  Type("for i in range(3):");
  Keys("Return");
  Type("if i:");
  Keys("Return");
  Type("print(i)");
  Keys("Return BackSpace");
  Type("x = i");
  Keys("Return BackSpace Tab");
  Type("y");
  const std::string typed = "for i in range(3):\n    if i:\n        print(i)\n    x = i\n";
  EXPECT_EQ(form().SynEdit1->GetText(), typed + "    y\n");
  // The indent that Tab, Backspace or Enter gives or takes is one undo step.
  Keys("ctrl+z ctrl+z");
  EXPECT_EQ(form().SynEdit1->GetText(), typed + "\n");
  Keys("ctrl+z ctrl+z");
  EXPECT_EQ(form().SynEdit1->GetText(), typed);
}

TEST_F(EditorWindowTest, ArrowsInTheListOnlySelectAndEnterLoads) {
  AddExercise("a", "print('a')\n");
  AddExercise("b", "print('b')\n");
  AddExercise("c", "print('c')\n");
  OpenWindow();
  const std::string guide = form().SynEdit1->GetText();
  // The search selects the first item; that alone loads nothing.
  form().lst1->SelectAndShow(0);
  testing::FocusWindow(form().Window());
  form().lst1->GrabFocus();
  PumpEvents(std::chrono::milliseconds(200));
  Keys("Down Down Up Down");
  EXPECT_EQ(form().lst1->ItemIndex(), 2);
  EXPECT_EQ(form().SynEdit1->GetText(), guide);
  EXPECT_EQ(form().lbl2->Caption(), "1");
  Keys("Return");
  const std::string& third = form().lst1->Item(2);
  EXPECT_EQ(form().SynEdit1->GetText(), "print('" + third + "')\n");
  EXPECT_EQ(form().edt1->Text(), third);
  EXPECT_EQ(form().lbl2->Caption(), "3");
  Keys("Up");
  EXPECT_EQ(form().SynEdit1->GetText(), "print('" + third + "')\n");
}

// No input method runs under Xvfb: its commit reaches the box as the
// entry puts it in, one insertion at the cursor.
TEST_F(EditorWindowTest, TextCommittedByAnInputMethodSearchesAsKeysWould) {
  for (const char* name : {"画正方形", "画五角星", "猜数字"}) AddExercise(name, "pass\n");
  OpenWindow();
  form().edt1->SetText("");
  GtkWidget* box = form().edt1->Outer();
  const auto selected = [this] {
    const int index = form().lst1->ItemIndex();
    return index < 0 ? std::string("none") : form().lst1->Item(index);
  };
  // As typing 猜 and 画 key by key: the second key searches for 猜, and
  // nothing searches for 猜画, which no item holds.
  g_signal_emit_by_name(box, "insert-at-cursor", "猜画");
  EXPECT_EQ(form().edt1->Text(), "猜画");
  EXPECT_EQ(selected(), "猜数字");
  g_signal_emit_by_name(box, "insert-at-cursor", "五");
  EXPECT_EQ(selected(), "none");
  // The cursor's place counts: 数 put in front of 字 after 猜.
  form().edt1->SetText("猜字");
  gtk_editable_set_position(GTK_EDITABLE(form().edt1->Outer()), 1);
  g_signal_emit_by_name(box, "insert-at-cursor", "数x");
  EXPECT_EQ(form().edt1->Text(), "猜数x字");
  EXPECT_EQ(selected(), "猜数字");
}

// GTK's own input method composes 猜 from its code point typed on the real
// keyboard (Ctrl+Shift+U, 731c, space) and commits it, as a Chinese input
// method commits what the pupil picked.
TEST_F(EditorWindowTest, CharactersCommittedByTheInputMethodReachTheTitleBox) {
  for (const char* name : {"画正方形", "猜数字"}) AddExercise(name, "pass\n");
  OpenWindow();
  testing::FocusWindow(form().Window());
  form().edt1->SetText("");
  form().edt1->GrabFocus();
  PumpEvents(std::chrono::milliseconds(200));
  Keys("ctrl+shift+u 7 3 1 c space");
  EXPECT_EQ(form().edt1->Text(), "猜");
}

TEST_F(EditorWindowTest, SyntaxErrorIsMarkedAfterThePauseAndGoesWhenMended) {
  OpenWindow();
  TSynEdit& editor = *form().SynEdit1;
  editor.SetText("你好 = 1\nif 你好 == 1\n    print(你好)\n");
  // Checked only after the pause, and on the main loop.
  PumpEvents(std::chrono::milliseconds(300));
  EXPECT_FALSE(editor.SyntaxErrorShown());
  PumpUntil([&] { return editor.SyntaxErrorShown().has_value(); });
  ASSERT_TRUE(editor.SyntaxErrorShown());
  EXPECT_EQ(editor.SyntaxErrorShown()->message, "expected ':'");
  EXPECT_EQ(editor.SyntaxErrorShown()->line, 1);
  // Python counts characters here, not bytes: the column is just past 1.
  EXPECT_EQ(editor.SyntaxErrorShown()->column, 10);
  EXPECT_EQ(editor.CheckMarkOn(1), LineCheck::SyntaxError);
  EXPECT_NE(editor.HintAt(1, static_cast<int>(std::string("if 你好 == ").size())).find("冒号"),
            std::string::npos);
  testing::SaveScreenshot(TAVUNO_BINARY_DIR "/syntax_error.png");

  FocusEditor();
  Keys("ctrl+Home Down End colon");
  PumpUntil([&] { return !editor.SyntaxErrorShown(); });
  EXPECT_FALSE(editor.SyntaxErrorShown());
  EXPECT_EQ(editor.CheckMarkOn(1), LineCheck::NoMark);
}

// The installation guide shown at start is prose: it is not checked until
// the pupil changes it.
TEST_F(EditorWindowTest, TheInstallationGuideIsNotCheckedAsAProgram) {
  OpenWindow();
  TSynEdit& editor = *form().SynEdit1;
  PumpEvents(std::chrono::milliseconds(1500));
  EXPECT_FALSE(editor.SyntaxChecking());
  EXPECT_FALSE(editor.SyntaxErrorShown());
  const std::string line = editor.GetLine(4);  // "1、安装python3.8 ..."
  ASSERT_EQ(line.substr(1, 3), "、");
  EXPECT_EQ(editor.HintAt(4, 1), "");
  editor.SetText("if x：\n");
  EXPECT_NE(editor.HintAt(0, 4), "");
}

TEST_F(EditorWindowTest, NoSyntaxCheckOfBlanksOrWithoutPython) {
  OpenWindow();
  TSynEdit& editor = *form().SynEdit1;
  editor.SetText("if □ == 1\n");
  PumpEvents(std::chrono::milliseconds(1500));
  EXPECT_FALSE(editor.SyntaxChecking());
  EXPECT_FALSE(editor.SyntaxErrorShown());

  testing::TempDir empty;
  {
    testing::ScopedEnv path("PATH", empty.path().string());
    editor.SetText("if x == 1\n");
    PumpEvents(std::chrono::milliseconds(1500));
  }
  EXPECT_FALSE(editor.SyntaxChecking());
  EXPECT_FALSE(editor.SyntaxErrorShown());
}

// A python3 that never answers: the window goes on, the check is given up
// after two seconds and its process ended; it never saw the AI key.
TEST_F(EditorWindowTest, ASyntaxCheckThatHangsIsGivenUp) {
  OpenWindow();
  TSynEdit& editor = *form().SynEdit1;
  testing::TempDir bin;
  const std::string dir = bin.path().string();
  testing::WriteExecutable(dir + "/python3", "#!/bin/sh\nenv > " + dir + "/env\necho \"$1\" > " +
                                                 dir + "/first\necho $$ > " + dir +
                                                 "/pid\nexec sleep 30\n");
  testing::ScopedEnv path("PATH", dir + ":" + std::getenv("PATH"));
  testing::ScopedEnv key("TAVUNO_AI_API_KEY", "sk-secret");
  editor.SetText("if x == 1\n");
  PumpUntil([&] { return editor.SyntaxChecking(); });
  ASSERT_TRUE(editor.SyntaxChecking());
  PumpUntil([&] { return !testing::ReadFile(dir + "/pid").empty(); });
  const pid_t child = std::stoi(testing::ReadFile(dir + "/pid"));
  PumpEvents(std::chrono::milliseconds(1000));
  EXPECT_TRUE(editor.SyntaxChecking());
  PumpUntil([&] { return !editor.SyntaxChecking(); }, std::chrono::milliseconds(1500));
  EXPECT_FALSE(editor.SyntaxChecking());
  EXPECT_FALSE(editor.SyntaxErrorShown());
  PumpUntil([&] { return ::kill(child, 0) != 0; }, std::chrono::milliseconds(1000));
  EXPECT_NE(::kill(child, 0), 0) << "the checker still runs";
  EXPECT_EQ(testing::ReadFile(dir + "/first"), "-I\n");
  EXPECT_EQ(testing::ReadFile(dir + "/env").find("TAVUNO_AI_API_KEY"), std::string::npos);
}

// The lowest row of `window` within the columns [left, right) and rows
// [top, bottom) that holds a dark pixel, or -1.
int LowestDarkRow(GdkWindow* window, int left, int right, int top, int bottom) {
  int width = 0, height = 0;
  width = gdk_window_get_width(window);
  height = gdk_window_get_height(window);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
  int lowest = -1;
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (p[0] + p[1] + p[2] < 3 * 140) lowest = y;
    }
  }
  g_object_unref(shot);
  return lowest;
}

TEST_F(EditorWindowTest, LineNumbersStandOnTheBaselineOfLinesWithChinese) {
  OpenWindow();
  TSynEdit& editor = *form().SynEdit1;
  editor.SetText("x = 1\n中文 = 2\n");
  PumpEvents(std::chrono::milliseconds(300));
  GtkTextView* view = GTK_TEXT_VIEW(editor.Inner());
  for (int line = 0; line < 2; ++line) {
    // The line's number, at its end and in the gutter.
    GtkTextIter digit;
    gtk_text_buffer_get_iter_at_line(editor.Buffer(), &digit, line);
    gtk_text_iter_forward_to_line_end(&digit);
    gtk_text_iter_backward_char(&digit);
    GdkRectangle place;
    gtk_text_view_get_iter_location(view, &digit, &place);
    int x = 0, y = 0;
    gtk_text_view_buffer_to_window_coords(view, GTK_TEXT_WINDOW_TEXT, place.x, place.y, &x, &y);
    const int text_bottom = LowestDarkRow(gtk_text_view_get_window(view, GTK_TEXT_WINDOW_TEXT), x,
                                          x + place.width, y, y + place.height);
    const int gutter_bottom = LowestDarkRow(gtk_text_view_get_window(view, GTK_TEXT_WINDOW_LEFT),
                                            24, 24 + 21, y, y + place.height);
    ASSERT_GT(text_bottom, 0) << line;
    EXPECT_EQ(gutter_bottom, text_bottom) << "line " << line;
  }
}

// The colour of the pixel at (x, y) of `window`, as 0xRRGGBB.
std::uint32_t PixelAt(GdkWindow* window, int x, int y) {
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, x, y, 1, 1);
  const guchar* p = gdk_pixbuf_get_pixels(shot);
  const std::uint32_t color = (p[0] << 16) | (p[1] << 8) | p[2];
  g_object_unref(shot);
  return color;
}

// Every column of the gutter at its design place and in its colours: the
// marks (tick, cross, syntax error, bookmarks), the numbers, the change bar
// (modified and saved), the separator and a fold.
TEST_F(EditorWindowTest, TheGutterDrawsEachColumnAtItsDesignPlace) {
  ShowTickAndCross("Down");
  TSynEdit& editor = *form().SynEdit1;
  editor.PutLine(2, "if x > 1:");
  Keys("ctrl+End Return a Return b Return c");
  editor.PutLine(3, "    print(x + y)");
  editor.PutLine(4, "z = 1");
  editor.PutLine(5, "if y");
  editor.MarkSaved();
  editor.PutLine(3, "    print(x + y + 1)");
  Keys("ctrl+Home");
  editor.ToggleBookmark(0);
  Keys("Down Down Down");
  editor.ToggleBookmark(3);
  PumpUntil([&] { return editor.CheckMarkOn(5) == LineCheck::SyntaxError; });
  PumpEvents(std::chrono::milliseconds(300));
  ASSERT_EQ(editor.CheckMarkOn(0), LineCheck::Right);
  ASSERT_EQ(editor.CheckMarkOn(1), LineCheck::Wrong);
  ASSERT_EQ(editor.CheckMarkOn(5), LineCheck::SyntaxError);
  testing::Xdotool("mousemove --sync 0 0");
  Screenshot("gutter.png");

  GtkTextView* view = GTK_TEXT_VIEW(editor.Inner());
  GdkWindow* gutter = gtk_text_view_get_window(view, GTK_TEXT_WINDOW_LEFT);
  ASSERT_EQ(gtk_text_view_get_border_window_size(view, GTK_TEXT_WINDOW_LEFT), 61);
  const auto middle_of = [&](int line) {
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line(editor.Buffer(), &at, line);
    int top = 0, height = 0, y = 0;
    gtk_text_view_get_line_yrange(view, &at, &top, &height);
    gtk_text_view_buffer_to_window_coords(view, GTK_TEXT_WINDOW_LEFT, 0, top + height / 2, nullptr,
                                          &y);
    return y;
  };
  // Whether any pixel of the row in columns [left, right) has `color`.
  const auto row_has = [&](int line, int left, int right, std::uint32_t color) {
    for (int dy = -3; dy <= 3; ++dy) {
      for (int x = left; x < right; ++x) {
        if (PixelAt(gutter, x, middle_of(line) + dy) == color) return true;
      }
    }
    return false;
  };
  constexpr int kBar = 24 + 21;
  struct Column {
    const char* what;
    int line;
    int x;
    std::uint32_t color;
  };
  for (const Column& c :
       {Column{"marks face", 2, 1, 0xEDECEB}, Column{"numbers face", 2, 25, 0xEDECEB},
        Column{"saved", 2, kBar + 1, 0x008000}, Column{"modified", 3, kBar + 2, 0xFCE900},
        Column{"separator", 0, kBar + 4, 0x808080},
        Column{"after the separator", 0, kBar + 5, 0xFFFFFF},
        Column{"folding", 0, kBar + 8, 0xFFFFFF}}) {
    EXPECT_EQ(PixelAt(gutter, c.x, middle_of(c.line)), c.color) << c.what;
  }
  // The columns' colours go on under the last line, to the gutter's end.
  const int below = middle_of(5) + 60;
  ASSERT_LT(below, gdk_window_get_height(gutter));
  EXPECT_EQ(PixelAt(gutter, 1, below), 0xEDECEBu);
  EXPECT_EQ(PixelAt(gutter, kBar + 1, below), 0xEDECEBu);
  EXPECT_EQ(PixelAt(gutter, kBar + 4, below), 0x808080u);
  EXPECT_EQ(PixelAt(gutter, kBar + 5, below), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(gutter, kBar + 15, below), 0xFFFFFFu);
  EXPECT_TRUE(row_has(0, 0, 14, 0x00A000)) << "tick";
  EXPECT_TRUE(row_has(1, 0, 14, 0xE00000)) << "cross";
  EXPECT_TRUE(row_has(5, 0, 14, 0xE00000)) << "syntax error";
  EXPECT_TRUE(row_has(0, 12, 24, 0x3C6EB4)) << "bookmark beside the tick";
  EXPECT_TRUE(row_has(3, 3, 6, 0x3C6EB4)) << "bookmark alone";
  EXPECT_TRUE(row_has(2, kBar + 6, kBar + 16, 0x808080)) << "fold box";
  EXPECT_FALSE(row_has(3, kBar + 6, kBar + 16, 0x808080)) << "no fold in the block";

  // The stop sign explains the error, as the ticks and crosses explain
  // themselves, from anywhere on its line in the gutter; a bookmark alone has
  // nothing to say.
  const auto hover = [this](int line, int gutter_x) {
    int x = 0, y = 0;
    PointAtMark(line, x, y);
    x += gutter_x - 7;
    // On its way within the gutter, as a hand moves it.
    MovePointer(x + 1, y + 2);
    PumpEvents(std::chrono::milliseconds(100));
    MovePointer(x, y);
    std::string shown;
    PumpUntil([&] { return !(shown = testing::ShownTooltip()).empty(); }, std::chrono::seconds(2));
    MovePointer(0, 0);
    PumpUntil([] { return testing::ShownTooltip().empty(); });
    return shown;
  };
  ASSERT_FALSE(editor.MarkHintOn(5).empty());
  for (const int gutter_x : {kBar + 2, 7, 24 + 10, kBar + 8}) {
    EXPECT_EQ(hover(5, gutter_x), editor.MarkHintOn(5)) << gutter_x;
  }
  EXPECT_EQ(hover(3, 7), "");
}

// A click on a fold mark folds or unfolds its block; the other columns take
// clicks without moving the caret or selecting.
TEST_F(EditorWindowTest, OnlyTheFoldingColumnAnswersAClickInTheGutter) {
  OpenWindow();
  TSynEdit& editor = *form().SynEdit1;
  editor.SetText("if x:\n    y = 1\nz = 2\n");
  FocusEditor();
  Keys("ctrl+End");
  const auto click = [&](int line, int gutter_x) {
    int x = 0, y = 0;
    PointAtMark(line, x, y);
    MovePointer(x - 7 + gutter_x, y);
    ASSERT_EQ(testing::Xdotool("click 1"), 0);
    PumpEvents(std::chrono::milliseconds(200));
    // Away, so that the next move to the same place is a move.
    MovePointer(0, 0);
  };
  constexpr int kFolds = 24 + 21 + 4 + 2;
  click(0, kFolds + 5);
  EXPECT_TRUE(editor.IsFolded(0));
  click(0, kFolds + 5);
  EXPECT_FALSE(editor.IsFolded(0));
  for (const int gutter_x : {7, 24 + 10, 24 + 21 + 2, kFolds + 5}) {
    click(1, gutter_x);
    EXPECT_EQ(SelectedText(), "") << gutter_x;
    GtkTextIter caret;
    gtk_text_buffer_get_iter_at_mark(editor.Buffer(), &caret,
                                     gtk_text_buffer_get_insert(editor.Buffer()));
    EXPECT_EQ(gtk_text_iter_get_line(&caret), 2) << gutter_x;
  }
  EXPECT_FALSE(editor.IsFolded(0));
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
