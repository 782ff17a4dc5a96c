#pragma once

#include <vector>

#include "check/drawing.h"

namespace tavuno {

// How canvas coordinates map into a view: scaled alike in both directions
// and centred, so that every item fits with a margin.
struct DrawingFit {
  double scale = 1;
  double offset_x = 0;
  double offset_y = 0;
};

// One fit for the pupil's drawing and the reference's, each in a view of
// this size: both at one scale, so that a shape drawn too big looks too
// big beside the other.
DrawingFit FitBoth(const std::vector<CanvasItem>& pupil, const std::vector<CanvasItem>& reference,
                   int width, int height);

// Whether the items show nothing at all: none, only points and empty
// texts, or only a turtle's own arrow.
bool DrewNothing(const std::vector<CanvasItem>& items);

}  // namespace tavuno
