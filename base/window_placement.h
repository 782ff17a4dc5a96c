#pragma once

namespace tavuno {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Where a window whose designed place and size (frame included) is `window`
// goes within `area`, the screen or the window manager's work area. Where
// it fits, it keeps its designed place; otherwise it moves as little as it
// must to lie wholly in the area. A window wider or taller than the area
// itself goes to the area's top-left corner.
ScreenPoint PlaceWindow(const ScreenRect& window, const ScreenRect& area);

}  // namespace tavuno
