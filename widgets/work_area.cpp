/*
 * Reads the root window's _NET_WORKAREA property and cuts it down to the monitor under the given
 * point, falling back to the whole monitor.
 */
#include "widgets/work_area.h"

#include <algorithm>

namespace tavuno {

ScreenRect WorkAreaAt(GdkScreen* screen, int x, int y) {
  GdkRectangle monitor;
  gdk_screen_get_monitor_geometry(screen, gdk_screen_get_monitor_at_point(screen, x, y), &monitor);
  ScreenRect area{monitor.x, monitor.y, monitor.width, monitor.height};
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
    // Intersects the two rectangles: a 1920x1080 monitor at 0,0 and a work area of 0,30,1920,1050
    // give top 30 and height 1050. An empty overlap leaves the monitor as it was.
    const int left = std::max(area.left, static_cast<int>(numbers[0]));
    const int top = std::max(area.top, static_cast<int>(numbers[1]));
    const int right = std::min(area.left + area.width, static_cast<int>(numbers[0] + numbers[2]));
    const int bottom = std::min(area.top + area.height, static_cast<int>(numbers[1] + numbers[3]));
    if (right > left && bottom > top) area = {left, top, right - left, bottom - top};
  }
  // data is still null when no property was read, which g_free accepts.
  g_free(data);
  return area;
}

}  // namespace tavuno
