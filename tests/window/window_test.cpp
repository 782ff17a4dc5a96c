/*
 * Checks the main window on an X display against its design: size and place, texts, theme, focus
 * order, what screen readers get, editing, closing and message boxes. The tests work on the form
 * that the fixture shows, except one that builds its own to look at it before the first frame.
 * Actions that take effect in the main loop are followed by PumpEvents before anything is
 * measured. A message box holds its caller until it is answered, so a test queues a timer first,
 * and that timer inspects or answers the box from inside the box's own main loop. The work area is
 * a property of the X root window, so the tests that set it also delete it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "base/display_text.h"
#include "base/errors.h"
#include "base/line_breaks.h"
#include "base/path_runs.h"
#include "base/window_placement.h"
#include "blanks/keyword_blanks.h"
#include "tests/support/gui_helpers.h"
#include "tests/window/shown_form_fixture.h"
#include "widgets/font.h"
#include "window/design_texts.h"
#include "window/dispatch.h"
#include "window/message_boxes.h"
#include "window/unit1.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

// Adds nothing to the fixture; the name only groups the tests below.
class WindowTest : public testing::ShownFormFixture {};

// The whole X screen, which spans every monitor.
int ScreenWidth(GdkScreen* screen) {
  // GTK 3 marks the whole-screen size calls as deprecated in favour of sizes per monitor. The
  // whole screen is wanted here, because window origins and the work area are given in root window
  // coordinates, so the warning is silenced around this one call.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return gdk_screen_get_width(screen);
  G_GNUC_END_IGNORE_DEPRECATIONS
}
int ScreenHeight(GdkScreen* screen) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return gdk_screen_get_height(screen);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// Takes the outer widget, the one the layout places. For a memo or an editor that is the scroll
// pane, while Inner() is the text view inside it.
GtkAllocation Allocation(const TControl& control) {
  return testing::GtkAllocationOf(control.Outer());
}

TEST_F(WindowTest, FixedClientAreaAndCaption) {
  EXPECT_EQ(form().Caption(), "Tavuno");
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(form().Window()));
  ASSERT_NE(window, nullptr);
  int width = 0;
  int height = 0;
  width = gdk_window_get_width(window);
  height = gdk_window_get_height(window);
  EXPECT_EQ(width, 1204);
  EXPECT_EQ(height, 606);
  EXPECT_FALSE(gtk_window_get_resizable(form().Window()));
  // The memos below the client area do not make the window grow.
  gtk_window_resize(form().Window(), 1600, 900);
  // A resize is only a request that goes through the X server and perhaps a window manager.
  // Measuring at once would read the old size and pass even if the window were about to grow.
  PumpEvents(std::chrono::milliseconds(100));
  width = gdk_window_get_width(window);
  height = gdk_window_get_height(window);
  EXPECT_EQ(width, 1204);
  EXPECT_EQ(height, 606);
}

// Reads a string property of the settings. g_object_get hands over a newly allocated string, so it
// is copied and freed here; an unset property comes back as an empty string.
std::string StringSetting(GtkSettings* settings, const char* name) {
  gchar* value = nullptr;
  g_object_get(settings, name, &value, nullptr);
  std::string copy = value ? value : "";
  g_free(value);
  return copy;
}

// The design is drawn over GTK's own light theme, in the design's default
// font, without animations, and a title bar GTK draws offers only closing; a
// desktop that switches any of them while the window is open changes none.
TEST_F(WindowTest, KeepsGtkOwnThemeWhenTheDesktopChangesIt) {
  GtkSettings* settings = gtk_settings_get_default();
  const struct {
    const char* property;
    std::string design_value;
    const char* desktop_value;
  } strings[] = {{"gtk-theme-name", "Adwaita", "HighContrast"},
                 {"gtk-font-name", kDefaultFontName, "Serif 20"},
                 {"gtk-decoration-layout", ":close", "menu:minimize,maximize,close"}};
  // Changes one setting at a time and then reads all three, so a correction of one that disturbs
  // another is caught too. After the theme is set to HighContrast, for instance, it must read
  // Adwaita again, with the font and the button layout still as designed.
  for (const auto& change : strings) {
    SCOPED_TRACE(change.property);
    EXPECT_EQ(StringSetting(settings, change.property), change.design_value);
    // Writing to the settings object stands in for the desktop's change. The form gets main loop
    // turns to put the design's value back before anything is read.
    g_object_set(settings, change.property, change.desktop_value, nullptr);
    PumpEvents();
    for (const auto& setting : strings) {
      EXPECT_EQ(StringSetting(settings, setting.property), setting.design_value);
    }
  }
  for (const char* unwanted : {"gtk-application-prefer-dark-theme", "gtk-enable-animations"}) {
    SCOPED_TRACE(unwanted);
    g_object_set(settings, unwanted, TRUE, nullptr);
    PumpEvents();
    // Starts as TRUE, the unwanted value, so that a read which stored nothing would fail the test
    // instead of passing it.
    gboolean on = TRUE;
    g_object_get(settings, unwanted, &on, nullptr);
    EXPECT_FALSE(on);
  }
}

TEST_F(WindowTest, ControlsStandWhereTheDesignPutsThem) {
  // Bounds are left, top, width and height in pixels of the client area, so edt1 covers x from 16
  // up to 312 and y from 14 up to 59.
  struct Expected {
    const TControl* control;
    Bounds bounds;
  } const expected[] = {
      {form().edt1.get(), {16, 14, 296, 45}},       {form().lst1.get(), {16, 72, 240, 493}},
      {form().Button1.get(), {1088, 175, 95, 38}},  {form().lbl1.get(), {146, 569, 29, 24}},
      {form().lbl2.get(), {102, 569, 9, 24}},       {form().SynEdit1.get(), {257, 72, 811, 491}},
      {form().Button2.get(), {1088, 124, 95, 38}},  {form().Button3.get(), {1088, 224, 95, 38}},
      {form().Button4.get(), {1088, 272, 95, 38}},  {form().Button5.get(), {1088, 320, 95, 38}},
      {form().Button6.get(), {1088, 366, 95, 38}},  {form().Button7.get(), {1088, 411, 95, 38}},
      {form().Image1.get(), {1082, 485, 106, 106}}, {form().Label1.get(), {980, 15, 203, 46}},
      {form().ComboBox1.get(), {1088, 72, 95, 39}}, {form().Label2.get(), {131, 563, 9, 36}},
      {form().Label4.get(), {1102, 454, 68, 24}},   {form().Label5.get(), {472, 15, 493, 46}},
      {form().Button9.get(), {328, 19, 115, 36}},   {form().Memo3.get(), {276, 656, 727, 288}},
      {form().Memo4.get(), {424, 664, 360, 88}},    {form().Memo5.get(), {56, 648, 648, 90}},
      {form().Memo6.get(), {1020, 648, 150, 90}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.control->Name());
    GtkAllocation a = Allocation(*e.control);
    EXPECT_EQ(a.x, e.bounds.left);
    EXPECT_EQ(a.y, e.bounds.top);
    EXPECT_EQ(a.width, e.bounds.width);
    EXPECT_EQ(a.height, e.bounds.height);
    EXPECT_TRUE(gtk_widget_get_visible(e.control->Outer()));
  }
  // The two controls are of different classes, and a braced list in a range-for needs one element
  // type, hence the casts to the common base. The memos in the next loop share a class and need
  // none.
  for (const TControl* hidden : {static_cast<const TControl*>(form().guanjianzi.get()),
                                 static_cast<const TControl*>(form().SynEdit2.get())}) {
    EXPECT_FALSE(gtk_widget_get_visible(hidden->Outer())) << hidden->Name();
  }
  for (const TControl* memo :
       {form().Memo3.get(), form().Memo4.get(), form().Memo5.get(), form().Memo6.get()}) {
    // The client area is 606 pixels high, so a top of 606 or more puts a memo wholly below the
    // visible part. The tops in the table are 648, 656 and 664.
    EXPECT_GE(memo->BoundsRect().top, 606) << memo->Name();
  }
}

TEST_F(WindowTest, StartsWithTheDesignTexts) {
  EXPECT_EQ(form().edt1->Text(), "请输入你要查找的题目内容");
  EXPECT_TRUE(form().edt1->HasFocus());
  EXPECT_EQ(form().Button1->Caption(), "保存");
  EXPECT_EQ(form().Button2->Caption(), "运行");
  EXPECT_EQ(form().Button3->Caption(), "删除");
  EXPECT_EQ(form().Button4->Caption(), "数字填空");
  EXPECT_EQ(form().Button5->Caption(), "字母填空");
  EXPECT_EQ(form().Button6->Caption(), "关键字填空");
  EXPECT_EQ(form().Button7->Caption(), "调试代码");
  EXPECT_EQ(form().Button9->Caption(), "AI 云代码");
  EXPECT_EQ(form().Label1->Caption(), "选择代码编辑器");
  EXPECT_EQ(form().Label2->Caption(), "/");
  EXPECT_EQ(form().Label4->Caption(), "联系作者 ");
  EXPECT_EQ(form().Label5->Caption(), "掌握编程技能，你将有机会改变世界！");
  EXPECT_EQ(form().lbl2->Caption(), "1");
  EXPECT_EQ(form().ComboBox1->Text(), "idle");
  EXPECT_EQ(form().SynEdit1->Lines().Lines(), InstallationGuide());
  EXPECT_EQ(form().SynEdit1->LineCount(), 15);
  EXPECT_EQ(form().SynEdit2->GetText(), "SynEdit1\n");
  EXPECT_EQ(form().guanjianzi->Lines().Lines(), DesignKeywords());
  EXPECT_EQ(form().guanjianzi->Lines().Count(), 20);
  EXPECT_EQ(form().Memo3->Lines().Count(), 13);
  EXPECT_EQ(form().Memo3->Lines().Get(4), "    \"model\":\"generalv3.5\",");
  for (const TButton* button :
       {form().Button1.get(), form().Button2.get(), form().Button3.get(), form().Button4.get(),
        form().Button5.get(), form().Button6.get(), form().Button7.get(), form().Button9.get()}) {
    EXPECT_TRUE(button->Enabled()) << button->Name();
  }
  // The picture has the same 106 × 106 pixels as the bounds of Image1 in the design, so it fills
  // the control at its own size.
  EXPECT_EQ(form().Image1->PictureWidth(), 106);
  EXPECT_EQ(form().Image1->PictureHeight(), 106);
}

// The guide names packages that today's Debian has; its second column
// starts at the same screen column on every line (a Chinese character takes
// two columns).
TEST_F(WindowTest, InstallationGuideIsByteExact) {
  const std::vector<std::string> guide = InstallationGuide();
  ASSERT_EQ(guide.size(), 15u);
  // Line index, counted from 0, and the exact text. The uneven spaces inside the commands and at
  // the ends of lines are part of what is compared, so they must not be tidied.
  const std::vector<std::pair<int, std::string>> rows = {
      {2, std::string(11, ' ') + "【安装说明】"},
      {4, "1、安装python3        打开终端 运行 sudo apt-get install python3"},
      {6, "2、安装图形库         打开终端 运行 sudo apt-get install python3-tk"},
      {8, "3、安装idle           打开 终端 运行  sudo apt-get install idle"},
      {10, "4、安装pyzo           打开 终端 运行 sudo apt-get install pyzo "},
      {12, "5、安装thonny         打开 终端 运行  sudo apt-get install thonny"},
      {14, " 其中 idle 、pyzo 、thonny 均为编辑器，可以根据自己的喜好选择安装使用！"},
  };
  for (const auto& [index, line] : rows) EXPECT_EQ(guide[index], line) << index;
  // Together with the seven rows above, these eight indices cover all 15 lines of the guide.
  for (int empty : {0, 1, 3, 5, 7, 9, 11, 13}) EXPECT_EQ(guide[empty], "");
  for (int index : {4, 6, 8, 10, 12}) {
    const std::string& line = guide[index];
    // The first column is whatever stands before the first 打开, its padding spaces included.
    const std::string first_column = line.substr(0, line.find("打开"));
    int columns = 0;
    // Counts screen columns from UTF-8 bytes: an ASCII byte is one column, the lead byte of a
    // three-byte character two, and continuation bytes (0x80 to 0xbf) match neither test and add
    // nothing. For the python3 line this gives 1 for the digit, 2 for 、, 4 for 安装, 7 for python3
    // and 8 for the spaces, which makes 22.
    for (unsigned char byte : first_column) {
      if (byte < 0x80) columns += 1;
      if (byte >= 0xe0) columns += 2;  // the lead byte of a three-byte character
    }
    EXPECT_EQ(columns, 22) << line;
  }
}

// What the pupil cannot see at start (the hidden keyword list, the memos
// below the client area) costs the first frame nothing: it is made right
// after it, where the design puts it, in its place in the tab order, and
// its lines are the same before and after.
TEST(OutOfSightControlsTest, AreMadeAfterTheFirstFrame) {
  // Built by hand in a plain TEST, because the checks before Show() need a form that has not been
  // shown yet.
  TForm1 form;
  const std::vector<TMemo*> out_of_sight = {form.guanjianzi.get(), form.Memo3.get(),
                                            form.Memo4.get(), form.Memo5.get(), form.Memo6.get()};
  for (const TMemo* memo : out_of_sight) EXPECT_FALSE(memo->Built()) << memo->Name();
  EXPECT_TRUE(form.SynEdit1->Built());
  EXPECT_TRUE(form.Button10->Built());
  EXPECT_EQ(form.Memo3->Lines().Count(), 13);
  // Lines given to a memo that has no widget yet must be kept and turn up in the widget once it is
  // made; this is checked again after Show().
  form.Memo5->SetLines({"while it is not made"});

  form.Show();
  PumpEvents(std::chrono::milliseconds(150));
  for (const TMemo* memo : out_of_sight) {
    SCOPED_TRACE(memo->Name());
    ASSERT_TRUE(memo->Built());
    // GTK gives a hidden widget no allocation, so the place of guanjianzi cannot be measured. It
    // only has to be built, with the right text.
    if (memo != form.guanjianzi.get()) {
      const GtkAllocation a = testing::GtkAllocationOf(memo->Outer());
      EXPECT_EQ(a.x, memo->BoundsRect().left);
      EXPECT_EQ(a.y, memo->BoundsRect().top);
      EXPECT_EQ(a.width, memo->BoundsRect().width);
      EXPECT_EQ(a.height, memo->BoundsRect().height);
    }
    // Reads the text from the GTK buffer itself and not through the memo, which could answer from
    // its own copy of the lines even if the new widget had stayed empty.
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(memo->Inner()));
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* shown = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    EXPECT_EQ(shown, ViewText(memo->Lines().Lines()));
    g_free(shown);
  }
  EXPECT_FALSE(gtk_widget_get_visible(form.guanjianzi->Outer()));
  EXPECT_TRUE(gtk_widget_get_visible(form.Memo3->Outer()));
  EXPECT_EQ(form.Memo5->GetText(), "while it is not made\n");

  // From 云代码, whose tab order comes just before the first memo's.
  form.Button9->GrabFocus();
  // A widget added late could easily end up last in the focus order. One step forward from Button9
  // must therefore land on Memo3, not on a control that was made before it.
  gtk_widget_child_focus(GTK_WIDGET(form.Window()), GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(form.Memo3->HasFocus());
}

TEST_F(WindowTest, FocusMovesInTabOrder) {
  std::vector<std::string> order;
  for (int i = 0; i < 6; ++i) {
    // Moves the focus directly instead of pressing Tab, so the step does not depend on what an
    // editor does with that key.
    gtk_widget_child_focus(GTK_WIDGET(form().Window()), GTK_DIR_TAB_FORWARD);
    GtkWidget* focus = gtk_window_get_focus(form().Window());
    for (const TControl* control : {static_cast<const TControl*>(form().edt1.get()),
                                    static_cast<const TControl*>(form().lst1.get()),
                                    static_cast<const TControl*>(form().Button1.get()),
                                    static_cast<const TControl*>(form().SynEdit1.get()),
                                    static_cast<const TControl*>(form().Button2.get()),
                                    static_cast<const TControl*>(form().Button3.get())}) {
      // The focus can sit on the outer widget or on the one inside it, depending on the control,
      // so both count. Six steps are taken and five names expected: one step must land on a
      // control outside this list, and it adds no name.
      if (focus == control->Inner() || focus == control->Outer()) order.push_back(control->Name());
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"lst1", "Button1", "SynEdit1", "Button2", "Button3"}))
      << "starting from edt1";
}

TEST_F(WindowTest, EscapedErrorShowsTheErrorBoxAndTheWindowGoesOn) {
  // The answer is fixed before the error happens, so the box needs nobody to click it.
  form().Boxes().ScriptAnswers({ModalResult::mrOk});
  bool went_on = false;
  Dispatch(form().Boxes(), [&] {
    // SynEdit2 starts with the single line SynEdit1, so index 5 is out of range and the call
    // throws. The flag after it stays false, which shows that the rest of the handler was skipped,
    // while Dispatch turned the exception into a box and returned normally.
    form().SynEdit2->DeleteLine(5);
    went_on = true;
  });
  EXPECT_FALSE(went_on);
  ASSERT_EQ(form().Boxes().Shown().size(), 1u);
  const ShownBox& box = form().Boxes().Shown()[0];
  EXPECT_EQ(box.kind, BoxKind::Error);
  EXPECT_EQ(box.title, "Tavuno");
  EXPECT_EQ(box.text,
            "Invalid stringlist index 5.\n\nPress OK to ignore and risk data corruption.\n"
            "Press Abort to kill the program.");
  // A message that already ends with a stop does not get a second one.
  EXPECT_EQ(MessageBoxes::ErrorBoxText("Ends with a stop."),
            "Ends with a stop.\n\nPress OK to ignore and risk data corruption.\n"
            "Press Abort to kill the program.");
  // The window still works.
  form().SynEdit2->SetText("x = 1\n");
  EXPECT_EQ(form().SynEdit2->GetText(), "x = 1\n");
}

// Clicks the button labelled `label` of the first dialog that shows, once
// it shows.
void ClickInNextDialog(const std::string& label) {
  struct Wanted {
    std::string label;
  };
  // Only queues the search and returns, so it must be called before the dialog opens. The timer
  // then runs every 50 ms in the dialog's main loop until the button is found. GLib owns the
  // Wanted object and frees it with the last function passed here when the source goes away.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 50,
      +[](gpointer wanted_pointer) -> gboolean {
        const auto* wanted = static_cast<const Wanted*>(wanted_pointer);
        GList* windows = gtk_window_list_toplevels();
        GtkWidget* clicked = nullptr;
        for (GList* w = windows; w && !clicked; w = w->next) {
          if (!GTK_IS_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
          G_GNUC_BEGIN_IGNORE_DEPRECATIONS
          GList* buttons = gtk_container_get_children(
              GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(w->data))));
          G_GNUC_END_IGNORE_DEPRECATIONS
          for (GList* b = buttons; b; b = b->next) {
            // The label is compared as it was set, mnemonic underscore included, so a caller
            // passes _Abort and not Abort. A stock button reports its stock id, which is why
            // GTK_STOCK_OK works as a label as well.
            const gchar* text = gtk_button_get_label(GTK_BUTTON(b->data));
            if (text && wanted->label == text) clicked = GTK_WIDGET(b->data);
          }
          g_list_free(buttons);
        }
        g_list_free(windows);
        // No dialog with that button is up yet, so the timer stays and looks again. After a click
        // it is removed, so it cannot answer a later dialog.
        if (!clicked) return G_SOURCE_CONTINUE;
        gtk_button_clicked(GTK_BUTTON(clicked));
        return G_SOURCE_REMOVE;
      },
      new Wanted{label}, [](gpointer wanted) { delete static_cast<Wanted*>(wanted); });
}

// The real error box: only its Abort button ends the program.
TEST_F(WindowTest, AbortEndsTheProgram) {
  const struct {
    const char* button;
    bool ends;
  } rows[] = {{"_Abort", true}, {GTK_STOCK_OK, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.button);
    bool aborted = false;
    // The handler only sets a flag, so the test can tell which button asked for the end and still
    // go on to the next row.
    form().Boxes().OnAbort = [&] { aborted = true; };
    ClickInNextDialog(row.button);
    // Does not return until the queued click has answered the box, so the flag is final when it is
    // read.
    Dispatch(form().Boxes(), [] { throw OpenFileError("/x/ruvocode/y"); });
    EXPECT_EQ(aborted, row.ends);
  }
}

TEST_F(WindowTest, EditorKeepsBytesThatAreNotUtf8) {
  // These bytes are not UTF-8: 0xb4 is a continuation byte and cannot begin a character. A
  // GtkTextBuffer holds only valid UTF-8, so the editor has to keep such a line's bytes apart from
  // the text it shows.
  const std::string gb18030 = "# \xb4\xf2\xd3\xa1\n";
  // The explicit length of 4 keeps the zero byte and what follows it; without it the string would
  // end after x.
  form().SynEdit1->SetText(gb18030 + "print(1)\n" + std::string("x\0y\n", 4));
  PumpEvents();
  EXPECT_EQ(form().SynEdit1->GetText(), gb18030 + "print(1)\n" + std::string("x\0y\n", 4));
  // Typing into another line keeps the odd line's bytes.
  GtkTextBuffer* buffer = form().SynEdit1->Buffer();
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line(buffer, &at, 1);
  // The interactive insert goes the way a pupil's typing goes and respects read-only text. It
  // changes the middle line only, so the lines around it must come back byte for byte, the one
  // with the zero byte included.
  gtk_text_buffer_insert_interactive(buffer, &at, "#", 1, TRUE);
  EXPECT_EQ(form().SynEdit1->GetText(), gb18030 + "#print(1)\n" + std::string("x\0y\n", 4));
}

TEST_F(WindowTest, EditorFollowsThePupilsEdits) {
  TSynEdit& editor = *form().SynEdit1;
  editor.SetText("a\nb\nc\n");
  GtkTextBuffer* buffer = editor.Buffer();
  GtkTextIter start, end;
  gtk_text_buffer_get_iter_at_line_offset(buffer, &start, 0, 1);
  gtk_text_buffer_insert(buffer, &start, "1\n2", -1);
  EXPECT_EQ(editor.GetText(), "a1\n2\nb\nc\n");
  gtk_text_buffer_get_iter_at_line_offset(buffer, &start, 1, 1);
  gtk_text_buffer_get_iter_at_line_offset(buffer, &end, 3, 0);
  gtk_text_buffer_delete(buffer, &start, &end);
  EXPECT_EQ(editor.GetText(), "a1\n2c\n");
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gtk_text_buffer_delete(buffer, &start, &end);
  // An empty GtkTextBuffer still has one line by GTK's count, but the editor's own count must be
  // 0.
  EXPECT_EQ(editor.LineCount(), 0);
  EXPECT_EQ(editor.GetText(), "");
  // Only has to go through without an error on an editor that has no lines; the next SetText
  // replaces the result.
  editor.PutLine(0, "first");
  editor.SetText("x\ny\nz");
  editor.PutLine(1, "Y");
  editor.DeleteLine(2);
  EXPECT_EQ(editor.GetText(), "x\nY\n");
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* shown = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  // GetText ends every line with a line break, but the view shows none after the last one, so the
  // pupil sees no extra empty line at the end.
  EXPECT_STREQ(shown, "x\nY");
  g_free(shown);
}

// Roles and names as GTK 2 gave them, so that screen readers and outside
// tests find every control as before: the control's own widget carries the
// design name, the widget that speaks for it (a label's text, a list's
// rows, an editor's text) its role and name.
TEST_F(WindowTest, ScreenReaderSeesEveryControl) {
  // The outer role belongs to the widget that is placed, the second role and the name to the one
  // inside that speaks for it. For a button both roles are the same; for a list or an editor the
  // outer one is a scroll pane.
  struct Expected {
    const TControl* control;
    AtkRole outer_role;
    AtkRole role;
    std::string name;
  };
  const auto button = [](const TButton& b) {
    return Expected{&b, ATK_ROLE_PUSH_BUTTON, ATK_ROLE_PUSH_BUTTON, b.Caption()};
  };
  const auto label = [](const TLabel& l) {
    return Expected{&l, ATK_ROLE_PANEL, ATK_ROLE_LABEL, l.Caption()};
  };
  const auto memo = [](const TMemo& m) {
    return Expected{&m, ATK_ROLE_SCROLL_PANE, ATK_ROLE_TEXT, ""};
  };
  const Expected expected[] = {
      {form().edt1.get(), ATK_ROLE_TEXT, ATK_ROLE_TEXT, ""},
      {form().lst1.get(), ATK_ROLE_SCROLL_PANE, ATK_ROLE_TABLE, "习题列表"},
      {form().SynEdit1.get(), ATK_ROLE_SCROLL_PANE, ATK_ROLE_TEXT, "代码编辑器"},
      {form().SynEdit2.get(), ATK_ROLE_SCROLL_PANE, ATK_ROLE_TEXT, "代码编辑器"},
      {form().Image1.get(), ATK_ROLE_ICON, ATK_ROLE_ICON, "联系作者"},
      {form().ComboBox1.get(), ATK_ROLE_COMBO_BOX, ATK_ROLE_TEXT, ""},
      button(*form().Button1),
      button(*form().Button2),
      button(*form().Button3),
      button(*form().Button4),
      button(*form().Button5),
      button(*form().Button6),
      button(*form().Button7),
      button(*form().Button9),
      button(*form().Button10),
      label(*form().lbl1),
      label(*form().lbl2),
      label(*form().Label1),
      label(*form().Label2),
      label(*form().Label4),
      label(*form().Label5),
      label(*form().Label6),
      memo(*form().guanjianzi),
      memo(*form().Memo3),
      memo(*form().Memo4),
      memo(*form().Memo5),
      memo(*form().Memo6),
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.control->Name());
    EXPECT_STREQ(gtk_widget_get_name(e.control->Outer()), e.control->Name().c_str());
    AtkObject* outer = gtk_widget_get_accessible(e.control->Outer());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(atk_object_get_role(outer), e.outer_role)
        << atk_role_get_name(atk_object_get_role(outer));
    AtkObject* accessible = gtk_widget_get_accessible(e.control->Inner());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(atk_object_get_role(accessible), e.role)
        << atk_role_get_name(atk_object_get_role(accessible));
    const char* name = atk_object_get_name(accessible);
    // ATK returns null for a widget without a name, and a std::string must not be built from null,
    // so both cases are compared as an empty string.
    EXPECT_EQ(std::string(name ? name : ""), e.name);
    // The state set comes with a reference of its own that has to be dropped after use; the same
    // holds for the table cells further down.
    AtkStateSet* states = atk_object_ref_state_set(accessible);
    EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_ENABLED));
    g_object_unref(states);
  }
  // The combo box speaks with the item it shows.
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(form().ComboBox1->Outer())), "idle");
  // The editors and the title box expose their text.
  AtkObject* editor = gtk_widget_get_accessible(form().SynEdit1->Inner());
  ASSERT_TRUE(ATK_IS_TEXT(editor));
  gchar* text = atk_text_get_text(ATK_TEXT(editor), 0, -1);
  EXPECT_NE(std::string(text).find("【安装说明】"), std::string::npos);
  g_free(text);
  AtkObject* title = gtk_widget_get_accessible(form().edt1->Inner());
  ASSERT_TRUE(ATK_IS_TEXT(title));
  text = atk_text_get_text(ATK_TEXT(title), 0, -1);
  EXPECT_STREQ(text, "请输入你要查找的题目内容");
  g_free(text);
  // List rows carry their text and say which one is selected.
  form().lst1->SetItems({"画正方形", "猜数字"});
  form().lst1->SelectAndShow(1);
  PumpEvents();
  AtkObject* list = gtk_widget_get_accessible(form().lst1->Inner());
  ASSERT_TRUE(ATK_IS_TABLE(list));
  for (int row = 0; row < 2; ++row) {
    AtkObject* cell = atk_table_ref_at(ATK_TABLE(list), row, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(atk_object_get_name(cell), form().lst1->Item(row).c_str());
    AtkStateSet* cell_states = atk_object_ref_state_set(cell);
    // Row 1 was selected, so row 0 must say that it is not: a list that reported every row as
    // selected would fail.
    EXPECT_EQ(atk_state_set_contains_state(cell_states, ATK_STATE_SELECTED), row == 1);
    g_object_unref(cell_states);
    g_object_unref(cell);
  }
  // A disabled button says so.
  form().Button1->SetEnabled(false);
  // The set fetched in the loop above was another object's and is a snapshot in any case, so the
  // button's states are asked for anew after it is disabled.
  AtkStateSet* states =
      atk_object_ref_state_set(gtk_widget_get_accessible(form().Button1->Inner()));
  EXPECT_FALSE(atk_state_set_contains_state(states, ATK_STATE_ENABLED));
  g_object_unref(states);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheEventLoop) {
  // The close is sent from an idle callback because the loop has to be running already when the
  // window asks it to end.
  g_idle_add(
      [](gpointer window) -> gboolean {
        GdkEvent* close = gdk_event_new(GDK_DELETE);
        // gdk_event_free drops a reference to the event's window, so the event must be given one
        // of its own; without it the window would lose a reference that GTK still counts on.
        close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
        gtk_main_do_event(close);
        gdk_event_free(close);
        return FALSE;
      },
      form().Window());
  // Should the close not end the loop, this does, and the test fails.
  bool timed_out = false;
  const guint guard = g_timeout_add_seconds(
      5,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        gtk_main_quit();
        return FALSE;
      },
      &timed_out);
  gtk_main();
  EXPECT_FALSE(timed_out);
  // Once the guard has fired it returned FALSE and is gone, and removing it again would make GLib
  // complain. If it has not fired it must go now, because it points to a local variable of this
  // test.
  if (!timed_out) g_source_remove(guard);
  EXPECT_EQ(gtk_main_level(), 0u);
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(form().Window())));
}

// The top-left corner of the window on the screen.
ScreenPoint Origin(GtkWindow* window) {
  // The origin is that of the client area in root window coordinates, without any frame a window
  // manager adds.
  ScreenPoint origin;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window)), &origin.x, &origin.y);
  return origin;
}

// The window keeps its designed place where that fits, and otherwise lies
// wholly on the screen or in the window manager's work area. (The test runs
// once more on a 1366 × 768 screen.)
TEST_F(WindowTest, LiesWhollyOnTheScreenNearItsDesignPlace) {
  GdkScreen* screen = gdk_screen_get_default();
  const ScreenRect whole{0, 0, ScreenWidth(screen), ScreenHeight(screen)};
  EXPECT_EQ(Origin(form().Window()), PlaceWindow({317, 256, 1204, 606}, whole));
  // The design place needs a screen of at least 1521 × 862 pixels (317 + 1204 and 256 + 606). A
  // 1366 × 768 screen is too small both ways, so there the window must have moved. These checks
  // against fixed numbers stand beside the one that uses PlaceWindow itself.
  if (whole.width >= 317 + 1204 && whole.height >= 256 + 606) {
    EXPECT_EQ(Origin(form().Window()), (ScreenPoint{317, 256}));
  } else {
    EXPECT_NE(Origin(form().Window()), (ScreenPoint{317, 256}));
  }

  // A panel holds the top 300 pixels.
  GdkWindow* root = gdk_screen_get_root_window(screen);
  // Left, top, width and height. The elements must be long: for a property of format 32, GDK and
  // Xlib expect an array of C long, even where a long has 64 bits.
  const long work_area[4] = {0, 300, whole.width, whole.height - 300};
  gdk_property_change(root, gdk_atom_intern("_NET_WORKAREA", FALSE),
                      gdk_atom_intern("CARDINAL", FALSE), 32, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(work_area), 4);
  // GDK buffers its requests. The property has to be on its way to the server before the next form
  // looks for a place.
  gdk_display_flush(gdk_display_get_default());
  // The form already on show was placed before the panel existed, so a new one has to be opened to
  // be placed by the new work area.
  form_.reset();
  form_ = std::make_unique<TForm1>();
  form_->Show();
  PumpEvents(std::chrono::milliseconds(150));
  gdk_property_delete(root, gdk_atom_intern("_NET_WORKAREA", FALSE));
  gdk_display_flush(gdk_display_get_default());
  const ScreenPoint placed = Origin(form().Window());
  EXPECT_EQ(placed, PlaceWindow({317, 256, 1204, 606}, {0, 300, whole.width, whole.height - 300}));
  // The window can stay clear of the panel only if the remaining height holds its 606 pixels. On a
  // screen 1080 high 780 remain, so it must start at 300 or lower; on one 768 high only 468
  // remain, and it just must not start above the screen.
  EXPECT_GE(placed.y, whole.height - 300 >= 606 ? 300 : 0);
}

// A box shown for real, answered with real keys: Enter gives OK, the
// default, and Escape never gives OK.
TEST_F(WindowTest, RealMessageBoxAnswersToEnterAndEscape) {
  // Lives in the test's own frame and is passed to the timer by pointer. That works because the
  // box does not return before the key press made by the timer has answered it.
  struct Press {
    std::string key;
  };
  const auto press_in_box = [](Press* press) {
    g_timeout_add(
        400,
        [](gpointer data) -> gboolean {
          GList* windows = gtk_window_list_toplevels();
          for (GList* item = windows; item; item = item->next) {
            auto* window = static_cast<GtkWindow*>(item->data);
            if (GTK_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window))) {
              // The key goes to whichever window has the keyboard, so the box must be given the
              // focus first.
              testing::FocusWindow(window);
              testing::Xdotool("key " + static_cast<Press*>(data)->key);
            }
          }
          g_list_free(windows);
          return FALSE;
        },
        press);
  };
  const std::vector<std::pair<std::string, ModalResult>> rows = {{"Return", ModalResult::mrOk},
                                                                 {"Escape", ModalResult::mrCancel}};
  for (const auto& [key, expected] : rows) {
    Press press{key};
    press_in_box(&press);
    EXPECT_EQ(form().Boxes().AskWarning("是否删除 x 这道习题"), expected) << key;
  }
  Press enter{"Return"};
  press_in_box(&enter);
  form().Boxes().ShowInformation("新习题 x 已录入习题库");  // returns once answered
  // Boxes that were really shown are recorded like scripted ones: two warnings and one piece of
  // information.
  EXPECT_EQ(form().Boxes().Shown().size(), 3u);
}

// A message that gives a long path wraps, but never inside the path.
TEST_F(WindowTest, MessageBoxKeepsAPathOnOneLine) {
  const std::string path = "/tmp/tavuno-test-AbCdEf/config-home/tavuno/ai.conf";
  // The path stands in the text twice, which is why two runs are expected at the end.
  const std::string text =
      "设置文件 " + path +
      " 可以被其他用户读取或修改，为了保护密钥，程序不使用它。请执行 chmod 600 " + path +
      " 后再试。";
  struct Seen {
    int lines = 0;
    std::vector<std::pair<int, int>> path_lines;
  } seen;
  g_timeout_add(
      300,
      [](gpointer data) -> gboolean {
        auto* seen = static_cast<Seen*>(data);
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item; item = item->next) {
          if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data)))
            continue;
          GtkLabel* label = GTK_LABEL(GTK_WIDGET(MessageLabel(GTK_MESSAGE_DIALOG(item->data))));
          PangoLayout* layout = gtk_label_get_layout(label);
          seen->lines = pango_layout_get_line_count(layout);
          // Gives the byte range of each path in the label's text, and Pango takes byte indices as
          // well, so the Chinese characters before a path need no conversion.
          for (const auto& [begin, end] : PathRuns(gtk_label_get_text(label))) {
            int first = -1, last = -1, x = 0;
            pango_layout_index_to_line_x(layout, static_cast<int>(begin), FALSE, &first, &x);
            // The end is exclusive, so the last byte of the path is at end - 1. The byte at end
            // belongs to the text after the path, which may well stand on the next line.
            pango_layout_index_to_line_x(layout, static_cast<int>(end) - 1, FALSE, &last, &x);
            seen->path_lines.emplace_back(first, last);
          }
          // Closes the box and lets the caller go on. The layout belongs to the label in the box,
          // so it is read before this.
          gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
        }
        g_list_free(windows);
        return FALSE;
      },
      &seen);
  form().Boxes().ShowPlainMessage(text);
  // Makes sure that the message did wrap; on a single line the check of the paths below would
  // prove nothing.
  EXPECT_GT(seen.lines, 2);
  ASSERT_EQ(seen.path_lines.size(), 2u);
  for (const auto& [first, last] : seen.path_lines) EXPECT_EQ(first, last);
}

// A service's error without a break point once made a box wider than a
// school PC's screen, its OK button out of reach. Every box wraps anywhere
// it must and fits the work area, OK included; a path too long for it
// breaks too, and a work area narrower than GTK's guess (a panel at the side,
// or a screen that spans two monitors) narrows the box.
TEST_F(WindowTest, MessageBoxFitsOnTheScreen) {
  std::string unbroken;
  // Makes 180 characters without a space, so only a break inside a word can fit them in the box.
  for (int i = 0; i < 20; ++i) unbroken += "Error_8fQ";
  unbroken = "AI 服务返回错误：" + unbroken + "ZZZZZZZZZZZZZZZZZZZZZZZZZZZ";
  std::string long_path = "/home/pupil";
  while (long_path.size() < 300) long_path += "/a-very-deep-folder";
  GdkScreen* screen = gdk_screen_get_default();
  const int screen_width = ScreenWidth(screen);
  const int screen_height = ScreenHeight(screen);
  struct Row {
    std::string name;
    std::string text;
    int area_width;
  };
  // The first two rows offer the full screen width as work area, the third only 400 pixels, so
  // there the box has to follow the work area and not the screen.
  const std::vector<Row> rows = {
      {"unbroken", unbroken, screen_width},
      {"long-path", "设置文件 " + long_path + " 不是普通文件", screen_width},
      {"narrow-area", unbroken, 400},
  };
  struct Seen {
    GdkRectangle box{};
    GdkRectangle ok{};
    int lines = 0;
    int text_width = 0;
    int label_width = 0;
    std::string png;
  };
  std::filesystem::create_directories(TAVUNO_BINARY_DIR "/screenshots");
  GdkWindow* root = gdk_screen_get_root_window(screen);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const long work_area[4] = {0, 0, row.area_width, screen_height};
    gdk_property_change(root, gdk_atom_intern("_NET_WORKAREA", FALSE),
                        gdk_atom_intern("CARDINAL", FALSE), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(work_area), 4);
    gdk_display_flush(gdk_display_get_default());
    // Fresh for each row and all zeros. If the timer finds no box, the checks for more than 2
    // lines and a width above 0 fail, instead of passing on numbers left from the row before.
    Seen seen;
    seen.png = TAVUNO_BINARY_DIR "/screenshots/message-box-" + row.name + ".png";
    g_timeout_add(
        400,
        [](gpointer data) -> gboolean {
          auto* seen = static_cast<Seen*>(data);
          GList* windows = gtk_window_list_toplevels();
          for (GList* item = windows; item; item = item->next) {
            if (!GTK_IS_MESSAGE_DIALOG(item->data) ||
                !gtk_widget_get_visible(GTK_WIDGET(item->data)))
              continue;
            GtkWidget* box = GTK_WIDGET(item->data);
            // Takes the frame a window manager may add as well, since that has to fit the screen
            // too.
            gdk_window_get_frame_extents(gtk_widget_get_window(box), &seen->box);
            GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
            gdk_window_get_origin(gtk_widget_get_window(ok), &seen->ok.x, &seen->ok.y);
            // A GTK 3 button draws in its parent's window, so the origin just read is that of the
            // surrounding window; adding the allocation gives the button's own left edge on the
            // screen.
            seen->ok.x += testing::GtkAllocationOf(ok).x;
            seen->ok.width = testing::GtkAllocationOf(ok).width;
            GtkWidget* label = GTK_WIDGET(MessageLabel(GTK_MESSAGE_DIALOG(box)));
            PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
            seen->lines = pango_layout_get_line_count(layout);
            PangoRectangle text;
            // Asks for the logical rectangle only. If it is wider than the label's allocation,
            // part of the text is not visible.
            pango_layout_get_pixel_extents(layout, nullptr, &text);
            seen->text_width = text.width;
            seen->label_width = testing::GtkAllocationOf(label).width;
            testing::SaveScreenshot(seen->png);
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
          }
          g_list_free(windows);
          return FALSE;
        },
        &seen);
    // Returns only after the timer has filled in what it saw and answered with OK, so the checks
    // below read finished values.
    form().Boxes().ShowError(row.text);
    EXPECT_GT(seen.lines, 2);
    EXPECT_LE(seen.text_width, seen.label_width) << "the text is cut off";
    EXPECT_GT(seen.box.width, 0);
    EXPECT_LE(seen.box.width, row.area_width);
    EXPECT_GE(seen.box.x, 0);
    EXPECT_LE(seen.box.x + seen.box.width, screen_width);
    EXPECT_GE(seen.ok.x, 0);
    EXPECT_LE(seen.ok.x + seen.ok.width, screen_width);
  }
  gdk_property_delete(root, gdk_atom_intern("_NET_WORKAREA", FALSE));
  gdk_display_flush(gdk_display_get_default());
}

// The colour of one pixel of a PNG file, as ImageMagick reads it.
std::string PixelColour(const std::string& png, int x, int y) {
  // Cuts the picture down to the one pixel and lets ImageMagick print its colour to standard
  // output, in the form srgb(0,0,255). Its complaints are dropped, so when it cannot be run or
  // cannot read the file the result is an empty string.
  const std::string command = "convert '" + png + "' -crop 1x1+" + std::to_string(x) + "+" +
                              std::to_string(y) + " -format '%[pixel:p{0,0}]' info:- 2>/dev/null";
  std::string colour;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[128];
    while (std::fgets(chunk, sizeof chunk, pipe)) colour += chunk;
    ::pclose(pipe);
  }
  return colour;
}

// The screenshot is for a person to look at; it must show the window as
// designed: the blue AI button and the editor's white page where they belong.
TEST_F(WindowTest, Screenshot) {
  std::filesystem::create_directories(TAVUNO_BINARY_DIR "/screenshots");
  const std::string png = TAVUNO_BINARY_DIR "/screenshots/window.png";
  // Removes the picture of an earlier run, which would otherwise satisfy the check that the file
  // exists.
  std::filesystem::remove(png);
  testing::SaveScreenshot(png);
  ASSERT_TRUE(std::filesystem::exists(png));
  gint left = 0;
  gint top = 0;
  // The picture's coordinates are those of the screen, so the window's origin is added to places
  // taken from the design. The button's pixel at 333, 24 is 5 pixels in from its corner at 328,
  // 19; the editor's at 1000, 540 lies within its area, which ends at 1068, 563.
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(form().Window())), &left, &top);
  // Inside Button9 (328, 19, 115 × 36), clear of its caption.
  EXPECT_EQ(PixelColour(png, left + 333, top + 24), "srgb(0,0,255)");
  // Inside SynEdit1's text, right of the guide's lines, near the bottom.
  EXPECT_EQ(PixelColour(png, left + 1000, top + 540), "srgb(255,255,255)");
  // The label Label5 is blue text on the window's grey, so the grey shows.
  EXPECT_NE(PixelColour(png, left + 5, top + 600), "srgb(0,0,0)");
}

}  // namespace
}  // namespace tavuno
