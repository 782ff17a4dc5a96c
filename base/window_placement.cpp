/*
 * Moves a window's corner just enough to keep it inside an area.
 */
#include "base/window_placement.h"

#include <algorithm>

namespace tavuno {

ScreenPoint PlaceWindow(const ScreenRect& window, const ScreenRect& area) {
  // Without this, clamp's upper bound could fall below its lower.
  if (window.width > area.width || window.height > area.height) return {area.left, area.top};
  const int x = std::clamp(window.left, area.left, area.left + area.width - window.width);
  const int y = std::clamp(window.top, area.top, area.top + area.height - window.height);
  return {x, y};
}

}  // namespace tavuno
