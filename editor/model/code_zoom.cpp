#include "editor/model/code_zoom.h"

#include <algorithm>

namespace tavuno {

int ZoomedCodeFontSize(int size, int steps) {
  size = std::clamp(size, kSmallestCodeFontSize, kLargestCodeFontSize);
  if (steps == 0) return size;
  // Sizes count from the smallest; one off the grid moves to its neighbour
  // in the step's direction first.
  const int offset = size - kSmallestCodeFontSize;
  int step = offset / kCodeZoomStep;
  if (offset % kCodeZoomStep != 0 && steps > 0) ++step;
  if (offset % kCodeZoomStep != 0) steps -= steps > 0 ? 1 : -1;
  return std::clamp(kSmallestCodeFontSize + (step + steps) * kCodeZoomStep, kSmallestCodeFontSize,
                    kLargestCodeFontSize);
}

int UsableCodeFontSize(int stored) {
  return stored >= kSmallestCodeFontSize && stored <= kLargestCodeFontSize ? stored
                                                                           : kDesignCodeFontSize;
}

}  // namespace tavuno
