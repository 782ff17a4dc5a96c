#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "base/callback_guard.h"
#include "base/display_text.h"
#include "tests/support/draw_now.h"
#include "tests/support/gui_helpers.h"
#include "tests/support/logged_problems.h"
#include "tests/support/main_loop_steps.h"
#include "tests/window/check_wait.h"
#include "tests/window/gdk_events.h"
#include "window/unit1.h"

namespace tavuno::testing {

// What LoggedProblems keeps, and every error that reached a callback, while
// it lives.
class ProblemLog : public LoggedProblems {
 public:
  ProblemLog() {
    SetCallbackErrorHandler([this](const std::string& place, const std::string& what) {
      Add(place + ": " + what + "\n");
    });
  }
  ~ProblemLog() { SetCallbackErrorHandler(nullptr); }
  ProblemLog(const ProblemLog&) = delete;
  ProblemLog& operator=(const ProblemLog&) = delete;
};

// What must hold after every action: the view shows the editor's lines, and
// every feature keeps its per-line state for exactly those lines. Empty when
// it holds, else what is wrong.
inline std::string LinesOutOfStep(const TSynEdit& editor, bool compare_view) {
  const int lines = editor.LineCount();
  std::string wrong;
  for (int kept : editor.LinesKept()) {
    if (kept != lines) {
      wrong +=
          "a feature keeps " + std::to_string(kept) + " lines of " + std::to_string(lines) + "; ";
    }
  }
  if (!compare_view) return wrong;
  GtkTextBuffer* buffer = editor.Buffer();
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* shown = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
  if (shown != ViewText(editor.Lines().Lines())) wrong += "the view shows other lines; ";
  g_free(shown);
  return wrong;
}

// Lets the window handle and draw what the last action caused.
inline void Settle() {
  for (int round = 0; round < 2; ++round) {
    gdk_display_flush(gdk_display_get_default());
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    tavuno::testing::DrawPendingNow();
  }
}

// A pupil who does random things to the real window with real key and
// button events: types code, Chinese and blanks, selects, deletes, undoes,
// pastes, blanks, loads, zooms, checks and cancels. The same seed gives the
// same actions.
class RandomPupil {
 public:
  RandomPupil(TForm1& form, std::uint32_t seed) : form_(form), random_(seed) {}

  // Checks run a sandbox, so they come only this often on average.
  static constexpr int kStepsPerCheck = 400;

  void Act() {
    struct Action {
      int weight;
      const char* name;
      void (RandomPupil::*run)();
    };
    static const std::vector<Action> kActions = {
        {20, "type code", &RandomPupil::TypeCode},
        {8, "type Chinese", &RandomPupil::TypeChinese},
        {5, "Enter", &RandomPupil::PressEnter},
        {5, "Ctrl+A", &RandomPupil::SelectAll},
        {8, "Delete or BackSpace", &RandomPupil::Erase},
        {6, "erase lines", &RandomPupil::EraseLines},
        {8, "undo", &RandomPupil::UndoKeys},
        {5, "redo", &RandomPupil::RedoKeys},
        {6, "cut, copy or paste", &RandomPupil::Clipboard},
        {8, "move the caret", &RandomPupil::MoveCaret},
        {6, "click in the code", &RandomPupil::ClickInCode},
        {5, "double-click in the code", &RandomPupil::DoubleClickInCode},
        {4, "blank button", &RandomPupil::BlankButton},
        {3, "load", &RandomPupil::LoadExercise},
        {3, "F8", &RandomPupil::MendPunctuation},
        {3, "zoom", &RandomPupil::Zoom},
        {4, "title box", &RandomPupil::TypeTitle},
        {2, "pause", &RandomPupil::Pause},
    };
    int total = 0;
    for (const Action& action : kActions) total += action.weight;
    if (Below(kStepsPerCheck) == 0) {
      Note("F5 and Escape");
      CheckAndCancel();
      return;
    }
    int pick = Below(total);
    for (const Action& action : kActions) {
      if (pick < action.weight) {
        Note(action.name);
        (this->*action.run)();
        return;
      }
      pick -= action.weight;
    }
  }

  // The last actions, oldest first, for the report of a failure.
  std::string Recent() const {
    std::string text;
    for (const std::string& action : recent_) text += action + "; ";
    return text;
  }

  void SelectAll() { Key(GDK_KEY_a, GDK_CONTROL_MASK); }
  // The list takes the row under the pointer, so the pointer goes there.
  void LoadExercise() {
    TListBox& list = *form_.lst1;
    if (list.Count() == 0) return;
    const int index = Below(list.Count());
    list.SelectAndShow(index);
    Settle();
    int x = 0, y = 0;
    if (!list.ItemScreenCenter(index, x, y)) return;
    GdkDisplay* display = gdk_display_get_default();
    gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)),
                    gdk_display_get_default_screen(display), x, y);
    gdk_display_flush(gdk_display_get_default());
    GdkWindow* rows = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(list.Inner()));
    int origin_x = 0, origin_y = 0;
    gdk_window_get_origin(rows, &origin_x, &origin_y);
    SendClick(rows, x - origin_x, y - origin_y, Below(5) == 0 ? 2 : 1);
  }
  void Key(guint keyval, guint state = 0) {
    FocusCode();
    SendKey(Toplevel(), keyval, state);
  }

 private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  template <typename T>
  const T& OneOf(const std::vector<T>& choices) {
    return choices[static_cast<std::size_t>(Below(static_cast<int>(choices.size())))];
  }
  void Note(std::string what) {
    recent_.push_back(std::move(what));
    if (recent_.size() > 25) recent_.pop_front();
  }
  GtkWidget* Toplevel() const { return GTK_WIDGET(form_.Window()); }
  GtkTextView* Code() const { return GTK_TEXT_VIEW(form_.SynEdit1->Inner()); }
  GdkWindow* CodeWindow() const { return gtk_text_view_get_window(Code(), GTK_TEXT_WINDOW_TEXT); }

  // Somewhere over the code's text window, often on a character.
  void PointInCode(double& x, double& y) {
    GtkTextBuffer* buffer = form_.SynEdit1->Buffer();
    const int lines = gtk_text_buffer_get_line_count(buffer);
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line(buffer, &at, Below(lines));
    const int length = gtk_text_iter_get_chars_in_line(&at);
    gtk_text_iter_set_line_offset(&at, length > 1 ? Below(length - 1) : 0);
    GdkRectangle place;
    gtk_text_view_get_iter_location(Code(), &at, &place);
    int window_x = 0, window_y = 0;
    gtk_text_view_buffer_to_window_coords(Code(), GTK_TEXT_WINDOW_TEXT, place.x + place.width / 2,
                                          place.y + place.height / 2, &window_x, &window_y);
    int width = 0, height = 0;
    width = gdk_window_get_width(CodeWindow());
    height = gdk_window_get_height(CodeWindow());
    if (window_y < 0 || window_y >= height || Below(6) == 0) {
      window_x = Below(std::max(width, 1));
      window_y = Below(std::max(height, 1));
    }
    x = window_x;
    y = window_y;
  }

  // Keys for the code go to the code: a pupil clicks into it first.
  void FocusCode() {
    if (gtk_widget_has_focus(GTK_WIDGET(Code()))) return;
    ClickInCode();
  }
  void ClickInCode() {
    double x = 0, y = 0;
    PointInCode(x, y);
    SendClick(CodeWindow(), x, y);
  }
  void DoubleClickInCode() {
    double x = 0, y = 0;
    PointInCode(x, y);
    SendClick(CodeWindow(), x, y, 2);
  }

  void TypeCode() {
    static const std::string kKeys = "abcxyzAB019 :()[]=+-*\"'#,.";
    FocusCode();
    const int count = 1 + Below(6);
    std::string text;
    for (int i = 0; i < count; ++i) text += kKeys[static_cast<std::size_t>(Below(kKeys.size()))];
    SendText(Toplevel(), text);
  }
  void TypeChinese() {
    static const std::vector<std::string> kTexts = {"中", "你好", "□", "□□", "，", "。", "：",
                                                    "（", "）",   "“", "”",  "；", "！", "【"};
    FocusCode();
    SendText(Toplevel(), OneOf(kTexts));
  }
  void PressEnter() { Key(Below(4) == 0 ? GDK_KEY_Tab : GDK_KEY_Return); }
  void Erase() {
    const guint key = Below(2) ? GDK_KEY_Delete : GDK_KEY_BackSpace;
    for (int i = 1 + Below(3); i > 0; --i) Key(key);
  }
  // A selection over several lines, then Delete or BackSpace.
  void EraseLines() {
    Key(GDK_KEY_Home);
    const guint direction = Below(2) ? GDK_KEY_Down : GDK_KEY_Up;
    for (int i = 1 + Below(5); i > 0; --i) Key(direction, GDK_SHIFT_MASK);
    if (Below(3) == 0) Key(GDK_KEY_End, GDK_SHIFT_MASK);
    Key(Below(2) ? GDK_KEY_Delete : GDK_KEY_BackSpace);
  }
  void UndoKeys() {
    for (int i = 1 + Below(3); i > 0; --i) Key(GDK_KEY_z, GDK_CONTROL_MASK);
  }
  void RedoKeys() {
    if (Below(2)) {
      Key(GDK_KEY_y, GDK_CONTROL_MASK);
    } else {
      Key(GDK_KEY_Z, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    }
  }
  void Clipboard() {
    static const std::vector<guint> kKeys = {GDK_KEY_x, GDK_KEY_c, GDK_KEY_v, GDK_KEY_v};
    Key(OneOf(kKeys), GDK_CONTROL_MASK);
  }
  void MoveCaret() {
    static const std::vector<guint> kKeys = {GDK_KEY_Left,    GDK_KEY_Right,    GDK_KEY_Up,
                                             GDK_KEY_Down,    GDK_KEY_Home,     GDK_KEY_End,
                                             GDK_KEY_Page_Up, GDK_KEY_Page_Down};
    Key(OneOf(kKeys), Below(3) == 0 ? GDK_SHIFT_MASK : 0);
    if (Below(8) == 0) Key(Below(2) ? GDK_KEY_Home : GDK_KEY_End, GDK_CONTROL_MASK);
  }
  void BlankButton() {
    const std::vector<TButton*> buttons = {form_.Button4.get(), form_.Button5.get(),
                                           form_.Button6.get()};
    ClickButton(OneOf(buttons)->Outer());
  }
  void MendPunctuation() { Key(GDK_KEY_F8); }
  void Zoom() {
    switch (Below(3)) {
      case 0:
        Key(GDK_KEY_equal, GDK_CONTROL_MASK);
        break;
      case 1:
        Key(GDK_KEY_minus, GDK_CONTROL_MASK);
        break;
      default: {
        double x = 0, y = 0;
        PointInCode(x, y);
        SendScroll(CodeWindow(), x, y, Below(2) ? GDK_SCROLL_UP : GDK_SCROLL_DOWN,
                   GDK_CONTROL_MASK);
      }
    }
  }
  void TypeTitle() {
    static const std::vector<std::string> kTexts = {"a", "s", "1", "中", "x"};
    GtkWidget* entry = form_.edt1->Outer();
    SendClick(InputWindowOf(entry), 5, 5);
    for (int i = 1 + Below(3); i > 0; --i) {
      if (Below(4) == 0) {
        SendKey(Toplevel(), GDK_KEY_BackSpace);
      } else {
        SendText(Toplevel(), OneOf(kTexts));
      }
    }
  }
  // Long enough for the blanks to be judged and the syntax to be checked.
  void Pause() { PumpEvents(std::chrono::milliseconds(700 + Below(400))); }

  // The check goes on from the main loop: Escape comes from there, after a
  // random while, and a result window that came first is closed by Escape.
  void CheckAndCancel() {
    GtkWidget* toplevel = Toplevel();
    MainLoopSteps escape;
    escape.Then(Below(300), [toplevel] { SendKey(toplevel, GDK_KEY_Escape); });
    escape.Start();
    SendKey(toplevel, GDK_KEY_F5);
    WaitForTheCheck(form_);
    PumpEvents(std::chrono::milliseconds(350));
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window; window = window->next) {
      GtkWidget* widget = GTK_WIDGET(window->data);
      if (widget != toplevel && gtk_widget_get_mapped(widget) && gtk_widget_get_window(widget) &&
          gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_TOPLEVEL) {
        SendKey(widget, GDK_KEY_Escape);
      }
    }
    g_list_free(windows);
  }

  TForm1& form_;
  std::mt19937 random_;
  std::deque<std::string> recent_;
};

}  // namespace tavuno::testing
