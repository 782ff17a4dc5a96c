// The window as a client of a Wayland compositor, with no X server in reach
// (tests/support/with-weston): a pupil's whole session, from loading an
// exercise to closing the window. Whatever GTK or GLib would complain of on
// standard error fails the test too (see CMakeLists.txt). Nothing here may
// reach for X: keys and clicks are made in the program (gdk_events.h).
#include <gdk/gdkwayland.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/main_loop_steps.h"
#include "tests/window/check_wait.h"
#include "tests/window/gdk_events.h"
#include "tests/window/window_fixture.h"

namespace tavuno {
namespace {

using testing::PumpEvents;

class WaylandWindowTest : public testing::WindowFixture {
 protected:
  GtkWidget* Toplevel() { return GTK_WIDGET(form().Window()); }
  // The layout that holds the controls: the window's client area, whatever
  // title bar GTK draws around it.
  GtkWidget* ClientArea() { return gtk_bin_get_child(GTK_BIN(form().Window())); }
  // Selects the blank at `line`, byte `index`, and types `text` over it.
  void FillIn(int line, int index, const std::string& text) {
    GtkTextBuffer* buffer = form().SynEdit1->Buffer();
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_iter_at_line_index(buffer, &start, line, index);
    end = start;
    gtk_text_iter_forward_char(&end);
    gtk_text_buffer_select_range(buffer, &start, &end);
    testing::SendText(Toplevel(), text);
    PumpEvents();
  }
  // The input-only windows GTK or we put over the window's own.
  std::set<GdkWindow*> InputOnlyChildren() {
    std::set<GdkWindow*> found;
    for (GList* child = gdk_window_peek_children(gtk_widget_get_window(Toplevel())); child;
         child = child->next) {
      if (gdk_window_is_input_only(GDK_WINDOW(child->data))) found.insert(GDK_WINDOW(child->data));
    }
    return found;
  }
  // The buttons of the title bar GTK draws, by their kind.
  std::map<std::string, GtkWidget*> TitleButtons() {
    std::map<std::string, GtkWidget*> found;
    FindTitleButtons(Toplevel(), found);
    return found;
  }
  static std::set<std::string> Kinds(const std::map<std::string, GtkWidget*>& buttons) {
    std::set<std::string> kinds;
    for (const auto& [kind, button] : buttons) kinds.insert(kind);
    return kinds;
  }
  static void FindTitleButtons(GtkWidget* widget, std::map<std::string, GtkWidget*>& found) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    if (GTK_IS_BUTTON(widget) && gtk_widget_get_visible(widget) &&
        gtk_style_context_has_class(style, "titlebutton")) {
      for (const char* kind : {"close", "minimize", "maximize"})
        if (gtk_style_context_has_class(style, kind)) found[kind] = widget;
    }
    // Internal children too: the title bar is the window's own.
    if (GTK_IS_CONTAINER(widget))
      gtk_container_forall(
          GTK_CONTAINER(widget),
          [](GtkWidget* child, gpointer data) {
            FindTitleButtons(child, *static_cast<std::map<std::string, GtkWidget*>*>(data));
          },
          &found);
  }
  // The window as GTK draws it, title bar included, for a person to look at.
  void SavePicture(const std::string& name) {
    PumpEvents(std::chrono::milliseconds(200));
    std::filesystem::create_directories(TAVUNO_BINARY_DIR "/screenshots");
    GtkWidget* window = Toplevel();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(window),
                                   gtk_widget_get_allocated_height(window));
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface,
                               (TAVUNO_BINARY_DIR "/screenshots/wayland-" + name + ".png").c_str());
    cairo_surface_destroy(surface);
  }
  // What a step saw during the check; with the steps they outlive the test
  // body, should a step still be due when it fails.
  bool busy_seen_ = false;
  std::vector<GdkRectangle> covers_;
  testing::MainLoopSteps steps_;
};

TEST_F(WaylandWindowTest, APupilsSessionFromLoadingToClosing) {
  ASSERT_EQ(std::getenv("DISPLAY"), nullptr) << "an X server is in reach";
  ASSERT_TRUE(GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()));

  // A desktop whose windows offer minimising and maximising too.
  g_object_set(gtk_settings_get_default(), "gtk-decoration-layout", "menu:minimize,maximize,close",
               nullptr);
  AddExercise("sum", "x = 15\ny = 2\nprint(x + y)\n");
  AddExercise("你好", "print('你好')\n");
  AddExercise("画正方形", testing::ReadFile(TAVUNO_SOURCE_DIR "/ruvocode/画正方形"));
  // The digits 1 and 2 are drawn.
  OpenWindow(std::make_unique<testing::FixedDraws>(std::vector<std::uint32_t>{1, 2, 2, 2, 2}));
  ASSERT_TRUE(gtk_widget_get_mapped(Toplevel()));
  // The compositor handed the new window the keyboard.
  EXPECT_TRUE(gtk_window_is_active(form().Window()));
  // GTK draws the title bar here; it offers closing alone, as on X11.
  EXPECT_EQ(Kinds(TitleButtons()), std::set<std::string>{"close"});
  // However the title bar is drawn, the controls keep their room.
  const GtkAllocation client = testing::GtkAllocationOf(ClientArea());
  EXPECT_EQ(client.width, 1204);
  EXPECT_EQ(client.height, 606);
  SavePicture("start");

  Load("sum");
  ASSERT_EQ(form().SynEdit1->GetText(), "x = 15\ny = 2\nprint(x + y)\n");
  form().Button4->Click();
  ASSERT_EQ(form().SynEdit1->GetText(), "x = □5\ny = □\nprint(x + y)\n");
  form().SynEdit1->GrabFocus();
  FillIn(0, 4, "1");
  FillIn(1, 4, "2");
  // A line is checked once the caret leaves it.
  testing::SendKey(Toplevel(), GDK_KEY_Down);
  PumpEvents();
  EXPECT_EQ(form().SynEdit1->GetText(), "x = 15\ny = 2\nprint(x + y)\n");
  EXPECT_EQ(form().SynEdit1->CheckMarkOn(0), LineCheck::Right);
  EXPECT_EQ(form().SynEdit1->CheckMarkOn(1), LineCheck::Right);
  SavePicture("filled-in");

  // F5 checks; while it runs, the busy cursor's cover lies over the client
  // area alone, so that the title bar's close button still answers.
  const std::set<GdkWindow*> before = InputOnlyChildren();
  // At once: the check may take no longer than a few main loop turns.
  steps_.Then(0, [this, before] {
    busy_seen_ = form().Busy();
    for (GdkWindow* window : InputOnlyChildren()) {
      if (before.count(window)) continue;
      GdkRectangle cover;
      gdk_window_get_geometry(window, &cover.x, &cover.y, &cover.width, &cover.height);
      covers_.push_back(cover);
    }
  });
  steps_.Start();
  testing::SendKey(Toplevel(), GDK_KEY_F5);
  testing::WaitForTheCheck(form());
  EXPECT_TRUE(busy_seen_);
  ASSERT_EQ(covers_.size(), 1u);
  EXPECT_EQ(covers_[0].x, client.x);
  EXPECT_EQ(covers_[0].y, client.y);
  EXPECT_EQ(covers_[0].width, client.width);
  EXPECT_EQ(covers_[0].height, client.height);
  ASSERT_NE(form().CheckResults(), nullptr);
  EXPECT_EQ(form().CheckResults()->Headline(), "✔ 运行结果和参考程序一样！");
  EXPECT_EQ(form().Label6->Caption(), "✔ 运行结果和参考程序一样！");
  EXPECT_TRUE(form().CheckResults()->Visible());
  PumpEvents(std::chrono::milliseconds(200));
  SavePicture("checked");
  // The result window came to the front with the keyboard; Escape closes
  // it. (Where the keyboard goes then is the compositor's choice: Weston's
  // desktop gives it to no window.)
  EXPECT_TRUE(gtk_window_is_active(form().CheckResults()->Window()));
  testing::SendKey(GTK_WIDGET(form().CheckResults()->Window()), GDK_KEY_Escape);
  PumpEvents(std::chrono::milliseconds(200));
  EXPECT_FALSE(form().CheckResults()->Visible());

  // A turtle drawing is checked on the check's own X server, which the
  // sandbox alone reaches: the window needs none.
  Load("画正方形");
  testing::SendKey(Toplevel(), GDK_KEY_F5);
  testing::WaitForTheCheck(form());
  EXPECT_EQ(form().CheckResults()->Headline(), "✔ 运行结果和参考程序一样！")
      << form().CheckResults()->Detail();
  EXPECT_TRUE(form().CheckResults()->DrawingsShown());
  EXPECT_GT(form().CheckResults()->PupilDrawing().ItemCount(), 0u);

  // Chinese through an input method into the search box: with no input
  // method of the desktop's here, GTK's own takes a character by its code
  // (Ctrl+Shift+U, Ctrl let go, the code, space) and commits it. The box
  // searches as typed key by key: 好 searches for 你.
  form().edt1->SetText("");
  form().edt1->GrabFocus();
  const auto type_by_code = [this](const std::string& code) {
    testing::SendKey(Toplevel(), GDK_KEY_U, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    testing::SendKey(Toplevel(), GDK_KEY_Control_L, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    testing::SendText(Toplevel(), code + " ");
    PumpEvents();
  };
  type_by_code("4f60");
  type_by_code("597d");
  EXPECT_EQ(form().edt1->Text(), "你好");
  ASSERT_GE(form().lst1->ItemIndex(), 0);
  EXPECT_EQ(form().lst1->Item(form().lst1->ItemIndex()), "你好");

  // A click on the title bar's close button closes it, asking nothing.
  bool destroyed = false;
  g_signal_connect_swapped(Toplevel(), "destroy", G_CALLBACK(+[](bool* flag) { *flag = true; }),
                           &destroyed);
  GtkWidget* close = TitleButtons()["close"];
  ASSERT_NE(close, nullptr);
  testing::ClickButton(close);
  PumpEvents(std::chrono::milliseconds(200));
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(form().Boxes().Shown().empty()) << ShownTexts();
}

}  // namespace
}  // namespace tavuno
