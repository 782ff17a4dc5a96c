#pragma once

#include <string>
#include <vector>

namespace tavuno {

// One item on a Tk canvas as the harness recorded it. Colours are "#rrggbb"
// (so "red" and "#ff0000" are one colour) or empty for none.
struct CanvasItem {
  std::string kind;
  // x, y pairs in canvas pixels, rounded to 0.1.
  std::vector<double> coords;
  std::string fill;
  std::string outline;
  double width = 0;
  // What a text item shows.
  std::string text;
  bool operator==(const CanvasItem&) const = default;
};

// A widget of a program's Tk window with what it holds.
struct WindowWidget {
  // Tk's class name: "Tk", "Canvas", "Button", "Label"...
  std::string widget_class;
  std::string text;
  // Only a canvas has items.
  std::vector<CanvasItem> items;
  std::vector<WindowWidget> children;
  bool operator==(const WindowWidget&) const = default;
};

// Every window a program opened, as it was when the program ended or
// waited for the pupil; empty when it opened none.
using Drawing = std::vector<WindowWidget>;

}  // namespace tavuno
