// The editor's text on GtkSourceView: its colours, its keys and its undo.
#include <gtest/gtest.h>
#include <gtksourceview/gtksource.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/syn_edit.h"
#include "tests/support/gui_helpers.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

const char* const kProgram =
    "#!/usr/bin/env python3\n"
    "import random\n"
    "@staticmethod\n"
    "def guess(limit=10):\n"
    "    '''Guess.\n"
    "    Up to limit.'''\n"
    "    x = int(input(f\"try {limit}: \\n\"))  # ask\n"
    "    return x == None or True, 0x1F, 3.5e-2, ValueError\n"
    "print(u'a', rf'b', 1_000, help)\n";

// Gives each test a live editor inside a shown top-level window. Tests act either through the
// editor's own methods or directly on its GTK buffer and view, and then read the result from the
// other side.
class EditorSourceView : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    editor_ = std::make_unique<TSynEdit>("SynEdit1", Bounds{0, 0, 811, 491});
    gtk_container_add(GTK_CONTAINER(window_), editor_->Outer());
    gtk_widget_show_all(window_);
    PumpEvents(std::chrono::milliseconds(100));
  }
  void TearDown() override {
    // The editor is destroyed first, while the window that holds its widgets still exists; the
    // last pump then runs what the destruction left pending.
    editor_.reset();
    gtk_widget_destroy(window_);
    PumpEvents();
  }
  GtkSourceBuffer* Buffer() { return GTK_SOURCE_BUFFER(editor_->Buffer()); }
  void PlaceCaretAtStart() {
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(editor_->Buffer(), &start);
    gtk_text_buffer_place_cursor(editor_->Buffer(), &start);
  }
  // Inserts straight into the buffer, past the editor's own methods, so the editor has to notice
  // the change as it would a key press. Each call is one user action and leaves the caret after
  // the new text, so "x" and then "y" at the start of "ab" gives "xyab". The length of -1 reads up
  // to the first NUL.
  void Type(const std::string& text) {
    gtk_text_buffer_begin_user_action(editor_->Buffer());
    gtk_text_buffer_insert_at_cursor(editor_->Buffer(), text.data(), -1);
    gtk_text_buffer_end_user_action(editor_->Buffer());
  }

  GtkWidget* window_ = nullptr;
  std::unique_ptr<TSynEdit> editor_;
};

// The visible result of all tags on one character, in a form that can be compared and printed.
struct Look {
  std::string colour;  // empty for the text's own
  bool bold = false;
  bool italic = false;
  friend bool operator==(const Look&, const Look&) = default;
};

// Lets a failed comparison print something like "#000080 bold" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Look& look) {
  return out << (look.colour.empty() ? "plain" : look.colour) << (look.bold ? " bold" : "")
             << (look.italic ? " italic" : "");
}

// What the tags at the character make of it, the later tag over the earlier.
Look LookAt(GtkTextBuffer* buffer, int line, int column) {
  // The column counts characters, not bytes, and must lie within the line.
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line_offset(buffer, &at, line, column);
  Look look;
  // GTK returns the tags in ascending priority, which is why the loop may simply overwrite what an
  // earlier tag set.
  GSList* tags = gtk_text_iter_get_tags(&at);
  for (GSList* t = tags; t; t = t->next) {
    gboolean colour_set = FALSE, weight_set = FALSE, style_set = FALSE;
    GdkRGBA* rgba = nullptr;
    gint weight = PANGO_WEIGHT_NORMAL;
    PangoStyle style = PANGO_STYLE_NORMAL;
    // The "-set" flags tell whether a tag decides a property at all. Without them, a tag that only
    // sets a colour would reset bold and italic to its default values.
    g_object_get(t->data, "foreground-set", &colour_set, "foreground-rgba", &rgba, "weight-set",
                 &weight_set, "weight", &weight, "style-set", &style_set, "style", &style, nullptr);
    if (colour_set && rgba) {
      // Seven characters and the closing NUL. Channels run from 0 to 1, and adding 0.5 rounds to
      // the nearest step: 0x7F is stored as 127/255, and even if it comes back as 126.999 it still
      // prints as 7F.
      char hex[8];
      g_snprintf(hex, sizeof hex, "#%02X%02X%02X", static_cast<int>(rgba->red * 255 + 0.5),
                 static_cast<int>(rgba->green * 255 + 0.5),
                 static_cast<int>(rgba->blue * 255 + 0.5));
      look.colour = hex;
    }
    // g_object_get hands out a copy of the colour, to be freed even when the tag does not set the
    // foreground.
    if (rgba) gdk_rgba_free(rgba);
    if (weight_set) look.bold = weight >= PANGO_WEIGHT_BOLD;
    if (style_set) look.italic = style == PANGO_STYLE_ITALIC;
  }
  g_slist_free(tags);
  return look;
}

// Counts tags whatever they look like. This shows up a leftover tag that LookAt would miss because
// it has the same colour as the one over it.
int TagCount(GtkTextBuffer* buffer, int line, int column) {
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line_offset(buffer, &at, line, column);
  GSList* tags = gtk_text_iter_get_tags(&at);
  const int count = static_cast<int>(g_slist_length(tags));
  g_slist_free(tags);
  return count;
}

// The design's colours, by kind of word.
const Look kKeyword{"#000080", true, false};
const Look kBuiltin{"#7F007F", false, false};
const Look kNumber{"#008080", false, false};
const Look kString{"#A31515", false, false};
const Look kComment{"#008000", false, true};
const Look kDecorator{"#808000", false, false};
const Look kPlain{"", false, false};

// One character of kProgram and the look expected there; `what` only names it in a failure
// message.
struct Word {
  const char* what;
  int line;
  int column;
  Look look;
};

// A column may point inside a word instead of at its start: in "def guess(limit=10):" column 5 is
// the "u" of guess, and 16 is the "1" of 10.
const std::vector<Word> kWords = {
    {"#!", 0, 0, kComment},
    {"import", 1, 0, kKeyword},
    {"random", 1, 8, kPlain},
    {"@staticmethod", 2, 3, kDecorator},
    {"def", 3, 0, kKeyword},
    {"guess", 3, 5, kPlain},
    {"limit", 3, 10, kPlain},
    {"10", 3, 16, kNumber},
    {"''' opening", 4, 5, kString},
    {"inside the triple-quoted string", 5, 6, kString},
    {"x", 6, 4, kPlain},
    {"int", 6, 8, kBuiltin},
    {"input", 6, 12, kBuiltin},
    {"f of f\"", 6, 18, kString},
    {"{limit} in the f-string", 6, 25, kString},
    {"\\n in the string", 6, 33, kString},
    {"# ask", 6, 40, kComment},
    {"return", 7, 4, kKeyword},
    {"None", 7, 16, kKeyword},
    {"or", 7, 21, kKeyword},
    {"True", 7, 24, kKeyword},
    {"0x1F", 7, 30, kNumber},
    {"3.5e-2", 7, 36, kNumber},
    {"ValueError", 7, 44, kBuiltin},
    {"==", 7, 13, kPlain},
    {"u of u'a'", 8, 6, kString},
    {"rf of rf'b'", 8, 12, kString},
    {"1_000", 8, 19, kNumber},
    {"help", 8, 26, kBuiltin},
};

// GtkSourceView colours the text; beside a line too long for it the
// editor's own lexer does, in the same colours, and the long line is plain.
TEST_F(EditorSourceView, EachKindOfWordHasTheDesignsColourAndWeightInBothColourings) {
  editor_->UsePythonHighlighter();
  const std::string long_line = "x = [" + std::string(5000, '1') + "]\n";
  int tags_at_def = 0;
  // The pass without the long line must come first: it records the tag count that the end of the
  // test compares with.
  for (bool with_long_line : {false, true}) {
    SCOPED_TRACE(with_long_line ? "beside a long line" : "GtkSourceView's colours");
    editor_->SetText(kProgram + (with_long_line ? long_line : ""));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(editor_->Buffer(), &start, &end);
    // GtkSourceView normally colours in idle time; this makes it finish the whole range now. The
    // pump afterwards gives the remaining pending work time to run.
    gtk_source_buffer_ensure_highlight(Buffer(), &start, &end);
    PumpEvents(std::chrono::milliseconds(200));
    // The buffer's language shows which colouring is at work: it is set while GtkSourceView
    // colours and null beside the long line.
    EXPECT_EQ(gtk_source_buffer_get_language(Buffer()) != nullptr, !with_long_line);
    if (!with_long_line) tags_at_def = TagCount(editor_->Buffer(), 3, 0);
    for (const Word& word : kWords) {
      EXPECT_EQ(LookAt(editor_->Buffer(), word.line, word.column), word.look) << word.what;
    }
    if (with_long_line) {
      EXPECT_EQ(LookAt(editor_->Buffer(), 9, 6), kPlain);
    }
  }
  // Once the long line goes, GtkSourceView colours again and the editor's
  // own tags are gone.
  editor_->DeleteLine(9);
  PumpEvents(std::chrono::milliseconds(200));
  EXPECT_NE(gtk_source_buffer_get_language(Buffer()), nullptr);
  EXPECT_EQ(LookAt(editor_->Buffer(), 3, 0), kKeyword);
  // Both colourings give "def" the same look, so only the number of tags can prove that the
  // editor's own are gone.
  EXPECT_EQ(TagCount(editor_->Buffer(), 3, 0), tags_at_def);
}

TEST_F(EditorSourceView, NoLineIsHighlightedAndNoBracketPairIsGtkSourceViews) {
  editor_->UsePythonHighlighter();
  GtkSourceView* view = GTK_SOURCE_VIEW(editor_->Inner());
  EXPECT_FALSE(gtk_source_view_get_highlight_current_line(view));
  EXPECT_FALSE(gtk_source_buffer_get_highlight_matching_brackets(Buffer()));
  EXPECT_FALSE(gtk_source_view_get_auto_indent(view));
  EXPECT_FALSE(gtk_source_view_get_indent_on_tab(view));
  EXPECT_TRUE(gtk_source_view_get_insert_spaces_instead_of_tabs(view));
}

// GtkSourceView's own keys that the editor does not have change nothing;
// its undo and redo keys are the editor's.
TEST_F(EditorSourceView, OnlyTheUndoKeysOfGtkSourceViewAreBound) {
  editor_->SetText("a = 1\nb = 2\n");
  GObject* view = G_OBJECT(editor_->Inner());
  struct Key {
    guint key;
    GdkModifierType modifiers;
    // Only names the key's usual GtkSourceView action in a failure message; the test never emits
    // it.
    const char* signal;
  };
  const std::vector<Key> unbound = {
      {GDK_KEY_Down, GDK_MOD1_MASK, "move-lines"},
      {GDK_KEY_Up, GDK_MOD1_MASK, "move-lines"},
      {GDK_KEY_Right, GDK_MOD1_MASK, "move-words"},
      {GDK_KEY_a, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "change-number"},
      {GDK_KEY_x, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "change-number"},
      {GDK_KEY_space, GDK_CONTROL_MASK, "show-completion"},
      {GDK_KEY_percent, GDK_CONTROL_MASK, "move-to-matching-bracket"},
      {GDK_KEY_Down, GdkModifierType(GDK_MOD1_MASK | GDK_SHIFT_MASK), "move-viewport"},
  };
  for (const Key& key : unbound) {
    // False means that no binding on the view took the key.
    EXPECT_FALSE(gtk_bindings_activate(view, key.key, key.modifiers)) << key.signal;
  }
  EXPECT_EQ(editor_->GetText(), "a = 1\nb = 2\n");
  EXPECT_TRUE(gtk_bindings_activate(view, GDK_KEY_z, GDK_CONTROL_MASK));
  // SetText is itself an undoable step, so undoing it leads back to the empty editor.
  EXPECT_EQ(editor_->GetText(), "");
  EXPECT_TRUE(
      gtk_bindings_activate(view, GDK_KEY_Z, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  EXPECT_EQ(editor_->GetText(), "a = 1\nb = 2\n");
}

// What the buffer last told of can-undo and can-redo, as its menu's 撤销
// and 重做 would show them.
struct Told {
  bool can_undo = false;
  bool can_redo = false;
};

// Reads both values once at the start, because notify only reports later changes. The handlers
// keep the raw pointer, so `told` must outlive them or they must be disconnected first.
void Listen(GtkSourceBuffer* buffer, Told* told) {
  told->can_undo = gtk_source_buffer_can_undo(buffer);
  told->can_redo = gtk_source_buffer_can_redo(buffer);
  const auto heard = +[](GObject* object, GParamSpec*, gpointer data) {
    auto* told = static_cast<Told*>(data);
    told->can_undo = gtk_source_buffer_can_undo(GTK_SOURCE_BUFFER(object));
    told->can_redo = gtk_source_buffer_can_redo(GTK_SOURCE_BUFFER(object));
  };
  g_signal_connect(buffer, "notify::can-undo", G_CALLBACK(heard), told);
  g_signal_connect(buffer, "notify::can-redo", G_CALLBACK(heard), told);
}

// One signal and the state expected right after it. Steps run in order, each from where the one
// before left off.
struct Step {
  const char* signal;  // "undo" or "redo", emitted on the view
  std::string text;
  bool checking_blanks = false;
};

// `prepare` builds the history in a cleared editor, with a folder of its own for files to load.
struct UndoCase {
  const char* name;
  std::function<void(TSynEdit&, const testing::TempDir&)> prepare;
  std::vector<Step> steps;
};

// GtkSourceView's undo and redo, as its keys, its menu and other programs
// reach them, are the editor's history with its rules.
TEST_F(EditorSourceView, TheViewsUndoAndRedoSignalsRunTheEditorsHistory) {
  const std::vector<UndoCase> cases = {
      {"a load starts a fresh history",
       [](TSynEdit& editor, const testing::TempDir& dir) {
         // This text must be out of reach after the load: both undo and redo leave "loaded\n".
         editor.SetText("before\n");
         testing::WriteFile(dir / "loaded.py", "loaded\n");
         editor.LoadFromFile(dir / "loaded.py");
       },
       {{"undo", "loaded\n"}, {"redo", "loaded\n"}}},
      {"typing is undone as one run, and redone",
       [this](TSynEdit& editor, const testing::TempDir&) {
         // The last undo of this case takes back this SetText too, down to the empty text. The two
         // typed letters before it go in a single undo.
         editor.SetText("ab\n");
         PlaceCaretAtStart();
         Type("x");
         Type("y");
       },
       {{"undo", "ab\n"}, {"redo", "xyab\n"}, {"undo", "ab\n"}, {"undo", ""}}},
      {"an answer from the AI is taken back to the text before the click",
       [this](TSynEdit& editor, const testing::TempDir& dir) {
         testing::WriteFile(dir / "mine.py", "mine\n");
         editor.LoadFromFile(dir / "mine.py");
         PlaceCaretAtStart();
         Type("# ");
         editor.SetLines({"print('ai')"});
       },
       {{"undo", "# mine\n"}, {"undo", "mine\n"}, {"redo", "# mine\n"}, {"redo", "print('ai')\n"}}},
      {"the blank checks end with the undone blank click and come back with its redo",
       [](TSynEdit& editor, const testing::TempDir& dir) {
         testing::WriteFile(dir / "sum.py", "x = 15\n");
         editor.LoadFromFile(dir / "sum.py");
         // The blanked text is a step on top of the loaded file, so one undo returns to "x =
         // 15\n", where the check must be off.
         editor.SetText("x = □5\n");
         editor.StartBlankCheck({"x = 15"});
       },
       {{"undo", "x = 15\n", false}, {"redo", "x = □5\n", true}}},
      {"a change GtkSourceView makes as not undoable starts a fresh history, as a load",
       [this](TSynEdit& editor, const testing::TempDir&) {
         editor.SetText("a\n");
         PlaceCaretAtStart();
         // The undo that follows leaves "ba\n": neither the typed "b" nor the SetText before it
         // can be taken back.
         gtk_source_buffer_begin_not_undoable_action(Buffer());
         Type("b");
         gtk_source_buffer_end_not_undoable_action(Buffer());
       },
       {{"undo", "ba\n"}}},
  };
  for (const UndoCase& undo_case : cases) {
    SCOPED_TRACE(undo_case.name);
    testing::TempDir dir;
    // The cases share one editor, and those that undo down to "" rely on starting from empty text.
    editor_->Clear();
    Told told;
    Listen(Buffer(), &told);
    undo_case.prepare(*editor_, dir);
    for (const Step& step : undo_case.steps) {
      SCOPED_TRACE(step.signal);
      g_signal_emit_by_name(editor_->Inner(), step.signal);
      EXPECT_EQ(editor_->GetText(), step.text);
      EXPECT_EQ(editor_->BlankCheckActive(), step.checking_blanks);
      PumpEvents();
      // `told` changes only when a notification arrives, so equality with the live value shows
      // that no change went unannounced.
      EXPECT_EQ(gtk_source_buffer_can_undo(Buffer()), told.can_undo);
      EXPECT_EQ(gtk_source_buffer_can_redo(Buffer()), told.can_redo);
    }
    // `told` is a local of this round, so its handlers must go before it does. The checks in the
    // loop are EXPECTs, which carry on after a failure and always reach this line.
    g_signal_handlers_disconnect_by_data(Buffer(), &told);
  }
}

// The items GtkSourceView adds to the view's menu, by their labels.
GtkWidget* MenuItem(GtkWidget* menu, const std::string& label) {
  // Stays null when no item has the label. The result is borrowed from the menu and valid only as
  // long as the menu keeps it.
  GtkWidget* found = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* item = items; item; item = item->next) {
    if (!GTK_IS_MENU_ITEM(item->data)) continue;
    // The label comes back with its mnemonic underscore, hence "_Undo" in the calls. Separators
    // may have no label, so null is checked first.
    const gchar* text = gtk_menu_item_get_label(GTK_MENU_ITEM(item->data));
    if (text && text == label) found = GTK_WIDGET(item->data);
  }
  // Frees the list only; the items still belong to the menu.
  g_list_free(items);
  return found;
}

TEST_F(EditorSourceView, TheMenusUndoAndRedoRunTheEditorsHistory) {
  editor_->SetText("mine\n");
  editor_->SetLines({"print('ai')"});
  GtkWidget* menu = gtk_menu_new();
  // A new widget has a floating reference and this menu is given no parent, so the test takes
  // ownership here and drops it at the end.
  g_object_ref_sink(menu);
  // Emitting the signal by hand has the view's handlers fill the menu without showing it.
  g_signal_emit_by_name(editor_->Inner(), "populate-popup", menu);
  GtkWidget* undo = MenuItem(menu, "_Undo");
  GtkWidget* redo = MenuItem(menu, "_Redo");
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(redo, nullptr);
  EXPECT_TRUE(gtk_widget_get_sensitive(undo));
  // Nothing has been undone yet, so there is nothing to redo when the menu is filled.
  EXPECT_FALSE(gtk_widget_get_sensitive(redo));
  gtk_menu_item_activate(GTK_MENU_ITEM(undo));
  EXPECT_EQ(editor_->GetText(), "mine\n");
  // The same menu serves for redo, although this item was insensitive when filled: activating it
  // from code does not depend on a click.
  gtk_menu_item_activate(GTK_MENU_ITEM(redo));
  EXPECT_EQ(editor_->GetText(), "print('ai')\n");
  g_object_unref(menu);
}

}  // namespace
}  // namespace tavuno
