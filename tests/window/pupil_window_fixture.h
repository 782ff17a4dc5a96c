#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/window/window_fixture.h"

namespace tavuno::testing {

// The window driven through the X server as a pupil drives it: keys, the
// pointer and what the toolkit shows in answer.
class PupilWindowFixture : public WindowFixture {
 protected:
  // The exercise "sum" loaded and blanked to "x = □5", "y = □"; the first
  // blank filled in right, the second wrong, and then `then` pressed.
  void ShowTickAndCross(const std::string& then) {
    AddExercise("sum", "x = 15\ny = 2\nprint(x + y)\n");
    // The digits 1 and 2 are drawn.
    OpenWindow(std::make_unique<FixedDraws>(std::vector<std::uint32_t>{1, 2, 2, 2, 2}));
    Load("sum");
    form().Button4Click();
    ASSERT_EQ(form().SynEdit1->GetText(), "x = □5\ny = □\nprint(x + y)\n");
    FocusEditor();
    Keys("ctrl+Home Right Right Right Right Delete 1 Down End BackSpace 3 " + then);
  }
  void FocusEditor() {
    FocusWindow(form().Window());
    form().SynEdit1->GrabFocus();
    PumpEvents(std::chrono::milliseconds(200));
  }
  void Keys(const std::string& keys) {
    ASSERT_EQ(Xdotool("key --delay 30 " + keys), 0);
    PumpEvents(std::chrono::milliseconds(200));
  }
  void Type(const std::string& text) {
    ASSERT_EQ(Xdotool("type --delay 30 '" + text + "'"), 0);
    PumpEvents(std::chrono::milliseconds(200));
  }
  void MovePointer(int x, int y) {
    ASSERT_EQ(Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)), 0);
  }
  // Where character `index` (bytes) of `line` stands on the X screen.
  void PointAt(int line, int index, int& x, int& y) {
    testing::ScreenPointOfCharacter(GTK_TEXT_VIEW(form().SynEdit1->Inner()), line, index, x, y);
  }
  // Where the marks column of the gutter shows `line`'s mark on the screen.
  void PointAtMark(int line, int& x, int& y) {
    GtkTextView* view = GTK_TEXT_VIEW(form().SynEdit1->Inner());
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line(form().SynEdit1->Buffer(), &at, line);
    int top = 0, height = 0;
    gtk_text_view_get_line_yrange(view, &at, &top, &height);
    gtk_text_view_buffer_to_window_coords(view, GTK_TEXT_WINDOW_LEFT, 0, top + height / 2, nullptr,
                                          &y);
    int origin_x = 0, origin_y = 0;
    gdk_window_get_origin(gtk_text_view_get_window(view, GTK_TEXT_WINDOW_LEFT), &origin_x,
                          &origin_y);
    x = origin_x + 7;
    y += origin_y;
  }
  // Lets the window work until `done` holds, for up to `limit`.
  static void PumpUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
      PumpEvents(std::chrono::milliseconds(100));
    }
  }
  // A picture of the screen for a person to look at, in the build's
  // screenshots folder.
  static void Screenshot(const std::string& name) {
    std::filesystem::create_directories(TAVUNO_BINARY_DIR "/screenshots");
    SaveScreenshot(TAVUNO_BINARY_DIR "/screenshots/" + name);
  }
  std::string SelectedText() {
    GtkTextIter start, end;
    gtk_text_buffer_get_selection_bounds(form().SynEdit1->Buffer(), &start, &end);
    gchar* text = gtk_text_iter_get_text(&start, &end);
    std::string selected = text;
    g_free(text);
    return selected;
  }

 private:
};

}  // namespace tavuno::testing
