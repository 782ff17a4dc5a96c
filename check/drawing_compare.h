#pragma once

#include <cstddef>
#include <vector>

#include "check/drawing.h"
#include "check/item_match.h"

namespace tavuno {

// Every canvas item of a drawing, window by window in widget order; the
// indexes DrawingComparison names count in this list.
std::vector<CanvasItem> AllCanvasItems(const Drawing& drawing);

struct DrawingComparison {
  bool same = true;
  // The pupil's items (indexes into AllCanvasItems) that no item of the
  // reference matches: what the pupil drew that the reference does not.
  std::vector<std::size_t> unmatched_items;
  // The reference's items (indexes into AllCanvasItems) that no pupil's item
  // took: what the pupil's drawing lacks, or has drawn otherwise.
  std::vector<std::size_t> missing_items;
};

// Two drawings are the same when their windows hold the same widgets with
// the same texts, and every canvas item of each matches one of the other,
// in whatever order they were drawn.
DrawingComparison CompareDrawings(const Drawing& pupil, const Drawing& reference);

}  // namespace tavuno
