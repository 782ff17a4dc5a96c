#pragma once

#include <gtk/gtk.h>

namespace tavuno::testing {

// Draws what waits for the next frame now, so that a test or a benchmark
// sees the drawing done before it goes on. GTK 3 marks the call deprecated
// in favour of the frame clock; it still draws every window marked for
// drawing at once, though outside any frame and without the frame's layout.
inline void DrawPendingNow() {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_all_updates();
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// Runs the main loop until the frame clock of `widget`'s window has painted
// its next frame, with layout and drawing as the event loop does them, and
// says whether `widget` was drawn in it. A paint is asked for, so that the
// wait ends even when nothing was marked for drawing. The clock paints at
// most once a refresh interval: a frame asked for just after another waits
// for the interval to pass.
inline bool DrawnInNextFrame(GtkWidget* widget) {
  struct Seen {
    bool drawn = false;
    bool painted = false;
  } seen;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (!clock) return false;
  const gulong draw =
      g_signal_connect(widget, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) {
                         static_cast<Seen*>(data)->drawn = true;
                         return FALSE;
                       }),
                       &seen);
  const gulong paint = g_signal_connect(
      clock, "after-paint",
      G_CALLBACK(+[](GdkFrameClock*, gpointer data) { static_cast<Seen*>(data)->painted = true; }),
      &seen);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
  while (!seen.painted) g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(clock, paint);
  g_signal_handler_disconnect(widget, draw);
  gdk_display_flush(gdk_display_get_default());
  return seen.drawn;
}

// Waits out the frame clock's refresh interval, so that the next frame
// asked for is painted at once rather than when the interval ends.
inline void LetFrameClockRest() { g_usleep(20'000); }

}  // namespace tavuno::testing
