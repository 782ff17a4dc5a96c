#pragma once

#include <cstddef>
#include <vector>

#include "check/drawing.h"

namespace tavuno {

// What is left over on each side once every item that can be paired is.
struct Unmatched {
  // The pupil's items (indexes) no reference's item was left for.
  std::vector<std::size_t> pupil;
  // The reference's items (indexes) no pupil's item took.
  std::vector<std::size_t> reference;
  bool operator==(const Unmatched&) const = default;
};

// For each pupil's item in turn, the reference's first item not yet taken
// that ItemsMatch takes it; returns what is left on both sides. This is
// what comparing every item with every item finds, in near-linear time:
// the reference's items are filed in a grid. Every coordinate and width
// must be finite.
Unmatched UnmatchedThroughGrid(const std::vector<const CanvasItem*>& pupil,
                               const std::vector<const CanvasItem*>& reference);

}  // namespace tavuno
