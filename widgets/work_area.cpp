#include "widgets/work_area.h"

#include <algorithm>

namespace tavuno {
namespace {

// GDK takes _NET_WORKAREA only from a window manager that lists it among
// its hints, and only for the primary monitor; the window has always kept
// within it wherever it is published. Only an X server's root window holds
// it: elsewhere GDK finds no such property and the area stays.
void KeepWithinPublishedArea(GdkScreen* screen, ScreenRect& area) {
  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  if (gdk_property_get(gdk_screen_get_root_window(screen), gdk_atom_intern("_NET_WORKAREA", FALSE),
                       gdk_atom_intern("CARDINAL", FALSE), 0, 4 * 4, FALSE, &type, &format, &length,
                       &data) &&
      format == 32 && length >= static_cast<gint>(4 * sizeof(long))) {
    // Format 32 comes as C longs; the first four numbers are the current
    // desktop's area.
    const long* numbers = reinterpret_cast<const long*>(data);
    const int left = std::max(area.left, static_cast<int>(numbers[0]));
    const int top = std::max(area.top, static_cast<int>(numbers[1]));
    const int right = std::min(area.left + area.width, static_cast<int>(numbers[0] + numbers[2]));
    const int bottom = std::min(area.top + area.height, static_cast<int>(numbers[1] + numbers[3]));
    if (right > left && bottom > top) area = {left, top, right - left, bottom - top};
  }
  g_free(data);
}

}  // namespace

ScreenRect WorkAreaAt(GdkScreen* screen, int x, int y) {
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_screen_get_display(screen), x, y);
  if (!monitor) return {};
  GdkRectangle free;
  gdk_monitor_get_workarea(monitor, &free);
  ScreenRect area{free.x, free.y, free.width, free.height};
  KeepWithinPublishedArea(screen, area);
  return area;
}

}  // namespace tavuno
