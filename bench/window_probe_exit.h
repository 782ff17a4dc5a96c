#pragma once

#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace tavuno::bench {

// A start-up probe ends as soon as its window has been drawn for the first
// time: the window's first expose starts an idle callback, which runs only
// after every redraw and refresh of a more urgent priority is done. It then
// waits for the X server to have drawn it all, prints the monotonic clock in
// nanoseconds for the driver, and leaves without tearing the window down,
// since tearing down is no part of starting.
inline gboolean ReportDrawnAndExit(gpointer) {
  gdk_flush();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::printf("%lld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(stdout);
  ::_exit(0);
}

inline gboolean FirstExposed(GtkWidget* window, GdkEventExpose*, gpointer) {
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(FirstExposed), nullptr);
  g_idle_add(ReportDrawnAndExit, nullptr);
  return FALSE;
}

inline void ExitAfterFirstDrawn(GtkWidget* window) {
  g_signal_connect_after(window, "expose-event", G_CALLBACK(FirstExposed), nullptr);
}

}  // namespace tavuno::bench
