#pragma once

#include <gtk/gtk.h>

#include "base/window_placement.h"

namespace tavuno {

// The part of the monitor holding the point (x, y) that windows may take:
// what the desktop leaves free of its panels, as GDK learns it from X11 or
// Wayland, and within an X window manager's _NET_WORKAREA where one is
// published.
ScreenRect WorkAreaAt(GdkScreen* screen, int x, int y);

}  // namespace tavuno
