#pragma once

#include <gtk/gtk.h>

namespace tavuno::testing {

// Draws what waits for the next frame now, so that a test or a benchmark
// sees the drawing done before it goes on. GTK 3 marks the call deprecated
// in favour of the frame clock, which a test cannot wait on this precisely.
inline void DrawPendingNow() {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_all_updates();
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace tavuno::testing
