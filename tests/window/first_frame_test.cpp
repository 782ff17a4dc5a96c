// The main window's first frame comes before GTK's own theme is loaded.
// A program of its own: the theme is loaded once in a process.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/gui_helpers.h"
#include "tests/window/drawn_client_area.h"
#include "widgets/gtk_theme.h"
#include "widgets/widget_style.h"
#include "window/unit1.h"

namespace tavuno {
namespace {

using testing::DrawnClientArea;
using testing::PumpEvents;

// The first frame is drawn before GTK's own theme is loaded; the design's
// sheet alone decides the main window's look, so that frame and every
// later one are the same, pixel for pixel.
TEST(FirstFrameTest, IsDrawnAsOnceGtksThemeHasCome) {
  // As the program starts; the settings come with the style. The caret's
  // blinking is the one change in time the window would show.
  UseDesignStyle();
  g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
  struct FirstFrame {
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>();
    std::unique_ptr<DrawnClientArea> drawn;
    bool theme_under = false;
  } first;
  g_signal_connect(
      first.form->Window(), "draw", G_CALLBACK(+[](GtkWidget* window, cairo_t*, gpointer data) {
        g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint",
                         G_CALLBACK(+[](GdkFrameClock* clock, gpointer data) {
                           auto* first = static_cast<FirstFrame*>(data);
                           g_signal_handlers_disconnect_by_data(clock, data);
                           if (first->drawn) return;
                           first->theme_under = GtksOwnThemeIsLoaded();
                           first->drawn = std::make_unique<DrawnClientArea>(*first->form);
                         }),
                         data);
        g_signal_handlers_disconnect_by_data(window, data);
        return FALSE;
      }),
      &first);
  // Python's colours come to the editor after its first frame, and the
  // syntax check's mark when Python has answered: its text here has nothing
  // they would colour or mark.
  first.form->SynEdit1->SetText("安装说明\n打开终端\n");
  first.form->Show();
  PumpEvents(std::chrono::milliseconds(150));
  ASSERT_TRUE(first.drawn);
  EXPECT_FALSE(first.theme_under);
  ASSERT_TRUE(GtksOwnThemeIsLoaded());
  const DrawnClientArea later(*first.form);
  int differing = 0;
  std::string where;
  for (int y = 0; y < 606; ++y) {
    for (int x = 0; x < 1204; ++x) {
      if (first.drawn->At(x, y) == later.At(x, y)) continue;
      if (differing++ < 5) where += " " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  EXPECT_EQ(differing, 0) << "first at" << where;
  first.drawn.reset();
  first.form.reset();
  PumpEvents();
}

}  // namespace
}  // namespace tavuno
