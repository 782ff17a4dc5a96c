#pragma once

namespace tavuno {

// The code's font size in pixels: the design's, and how far the pupil may
// make it smaller or larger.
inline constexpr int kDesignCodeFontSize = 16;
inline constexpr int kSmallestCodeFontSize = 8;
inline constexpr int kLargestCodeFontSize = 32;
inline constexpr int kCodeZoomStep = 2;

// The size `steps` zoom steps (negative: smaller) from `size`, within the
// smallest and largest; a size off the steps' grid comes onto it first.
int ZoomedCodeFontSize(int size, int steps);

// A stored size if it lies within the smallest and largest, else the
// design's.
int UsableCodeFontSize(int stored);

}  // namespace tavuno
