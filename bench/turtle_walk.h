#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "check/drawing.h"

namespace tavuno {

// A turtle's walk of `segments` lines in one canvas: each starts where the
// last ended, in tenths of a pixel as the harness records them. The same
// seed gives the same walk.
inline Drawing Walk(std::size_t segments, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> turn(-1.5, 1.5);
  std::vector<CanvasItem> items;
  double x = 0;
  double y = 0;
  double heading = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    heading += turn(random);
    const double next_x = std::round((x + 20 * std::cos(heading)) * 10) / 10;
    const double next_y = std::round((y + 20 * std::sin(heading)) * 10) / 10;
    items.push_back({"line", {x, y, next_x, next_y}, "#000000", "", 1, ""});
    x = next_x;
    y = next_y;
  }
  return {WindowWidget{"Tk", "", {}, {WindowWidget{"Canvas", "", std::move(items), {}}}}};
}

// The walk with its middle line's start moved 3 pixels: one item no other
// matches, found only by looking at them all.
inline Drawing WithOneDifference(Drawing drawing) {
  std::vector<CanvasItem>& items = drawing[0].children[0].items;
  items[items.size() / 2].coords[0] += 3;
  return drawing;
}

}  // namespace tavuno
