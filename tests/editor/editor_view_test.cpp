/*
 * Drives a TSynEdit inside a real GTK window and checks what it shows and keeps: gutter width,
 * colours, undo, change marks, folds, bookmarks and the checks made while typing. The fixture
 * builds a fresh window and editor for each test. Edits then arrive through the GtkTextBuffer, the
 * editor's own methods or X key events. Where a result depends on drawing or deferred work, the
 * main loop has to run through PumpEvents before the assertion. Lines and columns count from 0
 * throughout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/syn_edit.h"
#include "tests/support/draw_now.h"
#include "tests/support/gui_helpers.h"
#include "tests/support/logged_problems.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

const char* const kSample =
    "# Tavuno sample\n"
    "import random\n"
    "\n"
    "@staticmethod\n"
    "def guess(limit=10):\n"
    "    '''Guess a number.\n"
    "    Up to limit.'''\n"
    "    secret = random.randint(1, limit)\n"
    "    for i in range(3):\n"
    "        x = int(input(f\"try {i}: \"))\n"
    "        if x == secret:\n"
    "            print('yes')\n"
    "            return True\n"
    "    return False\n"
    "\n"
    "print(guess(0x10), 3.5e-2)\n";

class EditorView : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    editor_ = std::make_unique<TSynEdit>("SynEdit1", Bounds{0, 0, 811, 491});
    gtk_container_add(GTK_CONTAINER(window_), editor_->Outer());
    gtk_widget_show_all(window_);
    editor_->GrabFocus();
    // Runs the main loop for a while so that the window can be shown and laid out before a test
    // measures it or types into it.
    PumpEvents(std::chrono::milliseconds(150));
  }
  void TearDown() override {
    // The editor goes first, while the window that holds its widgets still exists. The last
    // PumpEvents lets work queued by the teardown run before the next test.
    editor_.reset();
    gtk_widget_destroy(window_);
    PumpEvents();
  }
  GtkTextView* View() { return GTK_TEXT_VIEW(editor_->Inner()); }
  // The column counts characters, not bytes, so a Chinese character takes one column.
  void PlaceCaret(int line, int column) {
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line_offset(editor_->Buffer(), &at, line, column);
    gtk_text_buffer_place_cursor(editor_->Buffer(), &at);
  }
  // The wavy line of the Chinese punctuation check, not the syntax check's,
  // which may come in the meantime.
  bool PunctuationUnderlined(int line, int column) {
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line_offset(editor_->Buffer(), &at, line, column);
    GSList* tags = gtk_text_iter_get_tags(&at);
    bool found = false;
    for (GSList* t = tags; t; t = t->next) {
      // Only some tags carry this data. Others give null, which must be ruled out before the
      // std::string is built from it.
      const auto* marks =
          static_cast<const char*>(g_object_get_data(G_OBJECT(t->data), "tavuno-marks"));
      found = found || (marks && std::string(marks) == "chinese-punctuation");
    }
    // The list belongs to the caller but the tags in it do not, so only the list is freed.
    g_slist_free(tags);
    return found;
  }
  // Looks through the tags at the position for one that sets the property, by reading its "-set"
  // companion: "foreground" asks for "foreground-set". For "weight" that is not enough, and the
  // tag must also set exactly bold.
  bool HasTagWith(int line, int column, const char* property) {
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line_offset(editor_->Buffer(), &at, line, column);
    GSList* tags = gtk_text_iter_get_tags(&at);
    bool found = false;
    for (GSList* t = tags; t; t = t->next) {
      gint weight = PANGO_WEIGHT_NORMAL;
      gboolean set = FALSE;
      std::string name = std::string(property) + "-set";
      g_object_get(t->data, name.c_str(), &set, nullptr);
      if (set && std::string(property) == "weight") {
        g_object_get(t->data, "weight", &weight, nullptr);
        set = weight == PANGO_WEIGHT_BOLD;
      }
      found = found || set;
    }
    g_slist_free(tags);
    return found;
  }

  // TearDown destroys this window, so a test that destroys it earlier must put another in its
  // place.
  GtkWidget* window_ = nullptr;
  std::unique_ptr<TSynEdit> editor_;
};

// The sample's 16 lines need two digits in the gutter, and 120 lines of "x" need three, so only
// the second text may widen it beyond 61 pixels.
TEST_F(EditorView, GutterIsSixtyOnePixelsAtTwoDigitsAndWidens) {
  editor_->SetText(kSample);
  PumpEvents();
  EXPECT_EQ(gtk_text_view_get_border_window_size(View(), GTK_TEXT_WINDOW_LEFT), 61);
  EXPECT_EQ(gtk_text_view_get_border_window_size(View(), GTK_TEXT_WINDOW_RIGHT), 0);
  std::string many;
  for (int i = 0; i < 120; ++i) many += "x\n";
  editor_->SetText(many);
  PumpEvents();
  EXPECT_GT(gtk_text_view_get_border_window_size(View(), GTK_TEXT_WINDOW_LEFT), 61);
}

TEST_F(EditorView, ColoursPythonAndBoldsTheBracketPairAtTheCaret) {
  editor_->UsePythonHighlighter();
  editor_->SetText(kSample);
  PlaceCaret(4, 9);  // before "(" of guess(
  PumpEvents();
  EXPECT_TRUE(HasTagWith(4, 0, "foreground"));   // def
  EXPECT_FALSE(HasTagWith(4, 5, "foreground"));  // guess
  EXPECT_TRUE(HasTagWith(6, 2, "foreground"));   // inside the triple-quoted string
  EXPECT_TRUE(HasTagWith(4, 9, "weight"));
  // The ")" that closes guess(limit=10), the partner of the "(" at column 9. Column 15, the "="
  // between them, must stay plain.
  EXPECT_TRUE(HasTagWith(4, 18, "weight"));
  EXPECT_FALSE(HasTagWith(4, 15, "weight"));
  // No bracket touches the caret before "secret", so the bold must go from the old pair.
  PlaceCaret(7, 4);
  PumpEvents();
  EXPECT_FALSE(HasTagWith(4, 9, "weight"));
}

TEST_F(EditorView, UndoRedoFollowTheModelAndKeepOddBytes) {
  // These bytes are not valid UTF-8, which a GtkTextBuffer requires, so comparing GetText with
  // them shows that the editor gives back the original bytes and not what the view displays.
  const std::string odd = "# \xb4\xf2\xd3\xa1";
  editor_->SetText(odd + "\nx = 1\n");
  GtkTextBuffer* buffer = editor_->Buffer();
  PlaceCaret(1, 5);
  // Each character gets its own user action, as typed keys do, yet the two must merge into one
  // undo step.
  for (const char* typed : {"2", "3"}) {
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_insert_at_cursor(buffer, typed, 1);
    gtk_text_buffer_end_user_action(buffer);
  }
  EXPECT_EQ(editor_->GetText(), odd + "\nx = 123\n");
  EXPECT_EQ(editor_->ChangeAt(1), LineChange::Modified);
  EXPECT_EQ(editor_->ChangeAt(0), LineChange::Unchanged);
  editor_->MarkSaved();
  EXPECT_EQ(editor_->ChangeAt(1), LineChange::Saved);
  editor_->Undo();  // the typing run at once
  EXPECT_EQ(editor_->GetText(), odd + "\nx = 1\n");
  editor_->Redo();
  EXPECT_EQ(editor_->GetText(), odd + "\nx = 123\n");
  // Replacing the whole text is itself an undo step: the next Undo brings back "x = 123", the one
  // after it "x = 1", and the third the empty text from before the first SetText.
  editor_->SetText("new\n");
  editor_->Undo();
  EXPECT_EQ(editor_->GetText(), odd + "\nx = 123\n");
  editor_->Undo();
  editor_->Undo();
  EXPECT_EQ(editor_->GetText(), "");
  editor_->Redo();
  EXPECT_EQ(editor_->GetText(), odd + "\nx = 1\n");
}

TEST_F(EditorView, BlockIndentFoldAndBookmarks) {
  editor_->UsePythonHighlighter();
  editor_->SetText(kSample);
  GtkTextBuffer* buffer = editor_->Buffer();
  GtkTextIter from, to;
  gtk_text_buffer_get_iter_at_line(buffer, &from, 1);
  gtk_text_buffer_get_iter_at_line(buffer, &to, 3);
  gtk_text_buffer_select_range(buffer, &from, &to);
  editor_->IndentSelection();
  EXPECT_EQ(editor_->GetLine(1), "    import random");
  EXPECT_EQ(editor_->GetLine(2), "");
  EXPECT_EQ(editor_->GetLine(3), "@staticmethod");
  editor_->UnindentSelection();
  EXPECT_EQ(editor_->GetText(), kSample);
  // Each block operation is one step: the first Undo takes back the unindent, the second the
  // indent.
  editor_->Undo();
  EXPECT_EQ(editor_->GetLine(1), "    import random");
  editor_->Undo();
  EXPECT_EQ(editor_->GetText(), kSample);

  PumpEvents();
  EXPECT_FALSE(editor_->ToggleFold(2));
  EXPECT_TRUE(editor_->ToggleFold(8));
  EXPECT_TRUE(editor_->IsFolded(8));
  PumpEvents();
  GtkTextIter line;
  gtk_text_buffer_get_iter_at_line(buffer, &line, 9);
  int y = 0, height = 0;
  gtk_text_view_get_line_yrange(View(), &line, &y, &height);
  // Folded lines stay in the buffer and are hidden by taking no height.
  EXPECT_EQ(height, 0);
  EXPECT_TRUE(editor_->ToggleFold(8));
  EXPECT_FALSE(editor_->IsFolded(8));

  PlaceCaret(7, 3);
  editor_->ToggleBookmark(3);
  EXPECT_EQ(editor_->BookmarkLine(3), 7);
  PlaceCaret(0, 0);
  // A line break at the very top pushes the bookmarked line from 7 to 8, and the bookmark must
  // move with it.
  gtk_text_buffer_insert_at_cursor(buffer, "\n", 1);
  EXPECT_EQ(editor_->BookmarkLine(3), 8);
  editor_->GotoBookmark(3);
  GtkTextIter caret;
  gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
  EXPECT_EQ(gtk_text_iter_get_line(&caret), 8);
}

// Underlines follow the lexer's state, not only the edited line, and the
// folds and underlines are back with lines that were set aside for a wait.
TEST_F(EditorView, UnderlinesFollowStringsAndComeBackWithFoldsAfterSetAside) {
  // The underlines are laid for the lines the view shows as it draws them:
  // a slow machine may need more than a moment for that frame.
  const auto settle = [this] {
    PumpEvents();
    testing::DrawnInNextFrame(GTK_WIDGET(View()));
  };
  editor_->CheckPythonWhileTyping();
  // The added line is number 16, with the Chinese colon at column 4 and a plain space at column 2.
  editor_->SetText(std::string(kSample) + "if x：\n");
  settle();
  EXPECT_TRUE(PunctuationUnderlined(16, 4));
  EXPECT_FALSE(PunctuationUnderlined(16, 2));

  // A string opened above the line turns its colon into text.
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line(editor_->Buffer(), &at, 16);
  gtk_text_buffer_insert(editor_->Buffer(), &at, "s = '''\n", -1);
  settle();
  EXPECT_FALSE(PunctuationUnderlined(17, 4));
  editor_->Undo();
  settle();
  EXPECT_TRUE(PunctuationUnderlined(16, 4));

  ASSERT_TRUE(editor_->ToggleFold(8));
  std::vector<std::string> aside = editor_->SetTextAside();
  settle();
  EXPECT_EQ(editor_->LineCount(), 0);
  EXPECT_FALSE(editor_->IsFolded(8));
  editor_->PutTextBack(std::move(aside));
  settle();
  EXPECT_TRUE(editor_->IsFolded(8));
  EXPECT_FALSE(editor_->IsFolded(4));
  EXPECT_TRUE(PunctuationUnderlined(16, 4));
}

// Closing the window destroys the view, which lets go of its text, while
// the editor and a syntax check it started may live on: the check's answer
// must find its text still there, and no toolkit complaint.
TEST_F(EditorView, ASyntaxCheckAnsweringAfterTheWindowWentFindsItsText) {
  testing::LoggedProblems problems;
  editor_->CheckPythonWhileTyping();
  editor_->SetText("if x\n");
  PumpEvents(std::chrono::milliseconds(2000));
  editor_->SetText("while y\n");
  // The main loop has not run since the last SetText, so whatever check that text leads to can
  // only answer after the view is gone.
  gtk_widget_destroy(window_);
  // Gives TearDown a live window to destroy.
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  PumpEvents(std::chrono::milliseconds(3000));
  EXPECT_EQ(problems.Text(), "");
  EXPECT_EQ(editor_->GetText(), "while y\n");
}

// The checks start with the first change of a text that was there before
// checking was asked for (the start-up guide); whichever way that change
// comes, they must keep their state for the lines after it.
TEST_F(EditorView, ChecksStartedByAnEditKeepStateForTheLinesAfterIt) {
  const auto delete_all = [](TSynEdit& editor) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(editor.Buffer(), &start, &end);
    gtk_text_buffer_delete(editor.Buffer(), &start, &end);
  };
  const auto break_first_line = [](TSynEdit& editor) {
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(editor.Buffer(), &start);
    gtk_text_buffer_insert(editor.Buffer(), &start, "\n\n", -1);
  };
  // The first two edits go straight to the GtkTextBuffer, as the pupil's do, and the last two
  // through the editor's own methods, so both routes are covered.
  const std::vector<std::pair<const char*, std::function<void(TSynEdit&)>>> kFirstEdits = {
      {"the pupil deletes everything", delete_all},
      {"the pupil breaks a line", break_first_line},
      {"the program deletes a line", [](TSynEdit& editor) { editor.DeleteLine(0); }},
      {"a whole new text", [](TSynEdit& editor) { editor.SetText("a\nb\n"); }},
  };
  for (const auto& [name, first_edit] : kFirstEdits) {
    SCOPED_TRACE(name);
    // Only the first change starts the checks, so each round needs a new editor. The old widget is
    // fetched before the editor goes, then removed, because a GtkBin holds one child at a time.
    GtkWidget* last = gtk_bin_get_child(GTK_BIN(window_));
    editor_.reset();
    gtk_container_remove(GTK_CONTAINER(window_), last);
    editor_ = std::make_unique<TSynEdit>("SynEdit1", Bounds{0, 0, 811, 491});
    gtk_container_add(GTK_CONTAINER(window_), editor_->Outer());
    gtk_widget_show_all(window_);
    // The text must be set before checking is asked for. In the other order, this SetText would be
    // the first change, not the edit under test.
    editor_->SetText("说明：\n一、安装，\n二、运行。\n");
    editor_->CheckPythonWhileTyping();
    PumpEvents();
    first_edit(*editor_);
    PumpEvents();
    // Each count of lines for which state is kept must match the text, after the edit and again
    // after its undo. Deleting everything shrinks the text and the undo grows it again, so both
    // directions are tried.
    for (int kept : editor_->LinesKept()) EXPECT_EQ(kept, editor_->LineCount());
    editor_->Undo();
    PumpEvents();
    for (int kept : editor_->LinesKept()) EXPECT_EQ(kept, editor_->LineCount());
  }
}

// The real keyboard: the keys go through the window system as typed.
TEST_F(EditorView, KeystrokesForUndoBookmarksAndBlockIndent) {
  editor_->SetText("a\nb\n");
  PlaceCaret(1, 1);
  // No window manager runs here: the test gives the window the X focus.
  const auto id = gdk_x11_window_get_xid(gtk_widget_get_window(window_));
  ASSERT_EQ(testing::Xdotool("windowfocus --sync " + std::to_string(id)), 0);
  PumpEvents(std::chrono::milliseconds(200));
  ASSERT_EQ(testing::Xdotool("type --delay 20 xy"), 0);
  PumpEvents(std::chrono::milliseconds(200));
  EXPECT_EQ(editor_->GetText(), "a\nbxy\n");
  // One Ctrl+Z removes both typed letters, since they form a single typing run.
  testing::Xdotool("key ctrl+z");
  PumpEvents(std::chrono::milliseconds(200));
  EXPECT_EQ(editor_->GetText(), "a\nb\n");
  testing::Xdotool("key ctrl+shift+z");
  PumpEvents(std::chrono::milliseconds(200));
  EXPECT_EQ(editor_->GetText(), "a\nbxy\n");
  testing::Xdotool("key ctrl+shift+2");
  PumpEvents(std::chrono::milliseconds(200));
  EXPECT_EQ(editor_->BookmarkLine(2), 1);
  // Tab with everything selected indents the block instead of replacing it. The empty last line
  // stays empty.
  testing::Xdotool("key ctrl+a Tab");
  PumpEvents(std::chrono::milliseconds(200));
  EXPECT_EQ(editor_->GetText(), "    a\n    bxy\n");
  testing::Xdotool("key ctrl+shift+u");
  PumpEvents(std::chrono::milliseconds(200));
  EXPECT_EQ(editor_->GetText(), "a\nbxy\n");
  // Nothing has been undone since the unindent, so there is nothing to redo and the text is
  // expected to stay the same.
  testing::Xdotool("key ctrl+y");
  PumpEvents(std::chrono::milliseconds(200));
  EXPECT_EQ(editor_->GetText(), "a\nbxy\n");
}

TEST_F(EditorView, ScreenshotOfASampleProgram) {
  editor_->UsePythonHighlighter();
  editor_->SetText(kSample);
  GtkTextBuffer* buffer = editor_->Buffer();
  PlaceCaret(7, 4);
  gtk_text_buffer_begin_user_action(buffer);
  gtk_text_buffer_insert_at_cursor(buffer, "# ", 2);
  gtk_text_buffer_end_user_action(buffer);
  // Saving between the two edits gives them different marks: the commented line counts as saved,
  // the import added afterwards as modified.
  editor_->MarkSaved();
  PlaceCaret(1, 0);
  gtk_text_buffer_begin_user_action(buffer);
  gtk_text_buffer_insert_at_cursor(buffer, "import math\n", -1);
  gtk_text_buffer_end_user_action(buffer);
  PlaceCaret(2, 0);
  editor_->ToggleBookmark(1);
  editor_->ToggleFold(11);
  PlaceCaret(5, 19);  // after the ")" of guess(limit=10)
  PumpEvents(std::chrono::milliseconds(300));
  // The picture is written for a person to look at and is not compared. The assertions below check
  // only the editor's state.
  testing::SaveScreenshot(TAVUNO_BINARY_DIR "/editor_view.png");
  EXPECT_TRUE(editor_->IsFolded(11));
  EXPECT_EQ(editor_->ChangeAt(1), LineChange::Modified);
  EXPECT_EQ(editor_->ChangeAt(2), LineChange::Unchanged);
  EXPECT_EQ(editor_->ChangeAt(8), LineChange::Saved);
}

}  // namespace
}  // namespace tavuno
