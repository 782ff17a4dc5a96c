#pragma once

#include <gtk/gtk.h>

#include "base/window_placement.h"

namespace tavuno {

// The part of the screen that windows may take: the window manager's work
// area (_NET_WORKAREA) where it gives one, within the monitor that holds the
// point (x, y); otherwise that monitor.
ScreenRect WorkAreaAt(GdkScreen* screen, int x, int y);

}  // namespace tavuno
