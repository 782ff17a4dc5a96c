#pragma once

#include <vector>

#include "check/drawing.h"

namespace tavuno {

// Whether two items show the same thing: the same kind, colours, width and
// text, and every coordinate within half a pixel.
bool ItemsMatch(const CanvasItem& pupil, const CanvasItem& reference);

// Everything but the coordinates' values: the same kind, colours, width,
// text and number of coordinates.
bool SameExactPart(const CanvasItem& a, const CanvasItem& b);

// The coordinates' part of it, for as many coordinates as the pupil's item
// has.
bool CoordinatesMatch(const std::vector<double>& pupil, const double* reference);

}  // namespace tavuno
