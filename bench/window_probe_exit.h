#pragma once

#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace tavuno::bench {

// A start-up probe ends as soon as its window's first frame is on the
// screen. GTK 3 draws through the toplevel's frame clock: an expose from the
// X server only marks the window for the next frame, so the moment that
// counts is the end of the first frame that drew the toplevel, when GTK has
// put its drawing into the window. The probe then waits for the X server to
// have taken it all, prints the monotonic clock in nanoseconds for the
// driver, and leaves without tearing the window down, since tearing down is
// no part of starting.
inline void ReportDrawnAndExit(GdkFrameClock*, gpointer) {
  gdk_display_flush(gdk_display_get_default());
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::printf("%lld\n", static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(stdout);
  ::_exit(0);
}

// The first draw of the toplevel happens inside a frame's paint; its frame
// clock exists from then on at the latest.
inline gboolean ReportAtTheEndOfThisFrame(GtkWidget* toplevel, cairo_t*, gpointer) {
  g_signal_connect(gtk_widget_get_frame_clock(toplevel), "after-paint",
                   G_CALLBACK(ReportDrawnAndExit), nullptr);
  g_signal_handlers_disconnect_by_func(
      toplevel, reinterpret_cast<gpointer>(ReportAtTheEndOfThisFrame), nullptr);
  return FALSE;
}

inline void ExitAfterFirstFrame(GtkWidget* toplevel) {
  g_signal_connect(toplevel, "draw", G_CALLBACK(ReportAtTheEndOfThisFrame), nullptr);
}

}  // namespace tavuno::bench
