#pragma once

#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace tavuno::bench {

// A start-up probe ends as soon as its window has been drawn for the first
// time: the first expose starts an idle callback, which runs only
// after every redraw and refresh of a more urgent priority is done. It then
// waits for the X server to have drawn it all, prints the monotonic clock in
// nanoseconds for the driver, and leaves without tearing the window down,
// since tearing down is no part of starting.
inline gboolean ReportDrawnAndExit(gpointer) {
  gdk_display_flush(gdk_display_get_default());
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::printf("%lld\n", static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(stdout);
  ::_exit(0);
}

// Expose events of windows inside the toplevel are not always seen by the
// toplevel's widget (a child window that covers it takes them all), so the
// first expose of any window is caught where GDK hands events to GTK.
inline void PassToGtk(GdkEvent* event, gpointer) { gtk_main_do_event(event); }

inline void WatchForFirstExpose(GdkEvent* event, gpointer) {
  if (event->type == GDK_EXPOSE) {
    gdk_event_handler_set(PassToGtk, nullptr, nullptr);
    g_idle_add(ReportDrawnAndExit, nullptr);
  }
  gtk_main_do_event(event);
}

inline void ExitAfterFirstDrawn() { gdk_event_handler_set(WatchForFirstExpose, nullptr, nullptr); }

}  // namespace tavuno::bench
