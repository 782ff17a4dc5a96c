/*
 * Works out one scale and offset that fit two drawings into views of the same size, and tells
 * whether a drawing shows anything. FitBoth gathers the points of both item lists into a single
 * Bounds before fitting. DrewNothing tests items one by one and uses no bounds.
 */
#include "check/drawing_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavuno {
namespace {

constexpr double kMargin = 8;

// Starts inside out, so the first point replaces all four sides, and left > right means no point
// was seen.
struct Bounds {
  double left = std::numeric_limits<double>::max();
  double top = std::numeric_limits<double>::max();
  double right = std::numeric_limits<double>::lowest();
  double bottom = std::numeric_limits<double>::lowest();
};

void Extend(Bounds& bounds, const std::vector<CanvasItem>& items) {
  for (const CanvasItem& item : items) {
    for (std::size_t i = 0; i + 1 < item.coords.size(); i += 2) {
      bounds.left = std::min(bounds.left, item.coords[i]);
      bounds.right = std::max(bounds.right, item.coords[i]);
      bounds.top = std::min(bounds.top, item.coords[i + 1]);
      bounds.bottom = std::max(bounds.bottom, item.coords[i + 1]);
    }
  }
}

// Without points the fit stays at scale 1 and no offset. Bounds of 0..100 by 0..50 in a 216 by 116
// view leave room for 200 by 100, so the scale is 2 and both offsets are 8: x runs from 8 to 208.
DrawingFit FitBounds(const Bounds& bounds, int width, int height) {
  DrawingFit fit;
  if (bounds.left > bounds.right) return fit;
  const double room_x = std::max(1.0, width - 2 * kMargin);
  const double room_y = std::max(1.0, height - 2 * kMargin);
  // Extents below 1 count as 1, so a single point or a straight line does not divide by zero.
  fit.scale = std::min(room_x / std::max(1.0, bounds.right - bounds.left),
                       room_y / std::max(1.0, bounds.bottom - bounds.top));
  fit.offset_x = width / 2.0 - (bounds.left + bounds.right) / 2 * fit.scale;
  fit.offset_y = height / 2.0 - (bounds.top + bounds.bottom) / 2 * fit.scale;
  return fit;
}

// Every point of the item is one and the same.
bool AllOnePoint(const CanvasItem& item) {
  // Items with fewer than two points skip the loop and count as one point.
  for (std::size_t i = 2; i + 1 < item.coords.size(); i += 2) {
    if (item.coords[i] != item.coords[0] || item.coords[i + 1] != item.coords[1]) return false;
  }
  return true;
}

double Distance(const CanvasItem& item, std::size_t a, std::size_t b) {
  return std::hypot(item.coords[2 * a] - item.coords[2 * b],
                    item.coords[2 * a + 1] - item.coords[2 * b + 1]);
}

// Turtle's "classic" arrow: a tip, two back corners 10.3 from it, and a
// notch 7 from it, at any size and heading. It shows where the turtle is,
// not what it drew.
bool TurtleArrow(const CanvasItem& item) {
  if (item.kind != "polygon" || item.coords.size() != 8) return false;
  const double side = Distance(item, 0, 1);
  // The slack covers coordinates rounded to 0.1, and a zero side is refused before the division
  // below.
  if (side <= 0 || std::fabs(Distance(item, 0, 3) - side) > 0.02 * side + 0.2) return false;
  // A ratio does not change with the arrow's size: 7 / 10.3 is about 0.68, so 0.63 to 0.73 passes.
  return std::fabs(Distance(item, 0, 2) / side - 7 / std::hypot(9.0, 5.0)) < 0.05;
}

}  // namespace

DrawingFit FitBoth(const std::vector<CanvasItem>& pupil, const std::vector<CanvasItem>& reference,
                   int width, int height) {
  Bounds bounds;
  Extend(bounds, pupil);
  Extend(bounds, reference);
  return FitBounds(bounds, width, height);
}

bool DrewNothing(const std::vector<CanvasItem>& items) {
  return std::all_of(items.begin(), items.end(), [](const CanvasItem& item) {
    // Text is decided first, because its single position would otherwise pass as AllOnePoint and
    // hide words that were drawn.
    if (item.kind == "text") return item.text.empty();
    return item.kind == "image" || AllOnePoint(item) || TurtleArrow(item);
  });
}

}  // namespace tavuno
