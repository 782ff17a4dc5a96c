#pragma once

#include <cstddef>
#include <vector>

#include "check/drawing.h"

namespace tavuno {

// For each pupil's item in turn, the reference's first item not yet taken
// that ItemsMatch takes it; returns the pupil's items (indexes) left
// without one. This is what comparing every item with every item finds, in
// near-linear time: the reference's items are filed in a grid. Every
// coordinate and width must be finite.
std::vector<std::size_t> UnmatchedThroughGrid(const std::vector<const CanvasItem*>& pupil,
                                              const std::vector<const CanvasItem*>& reference);

}  // namespace tavuno
