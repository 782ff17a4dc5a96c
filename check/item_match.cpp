/*
 * Compares two canvas items in two steps, exact fields and then coordinates within a tolerance,
 * each usable alone.
 */
#include "check/item_match.h"

#include <cmath>

namespace tavuno {
namespace {

constexpr double kPixelTolerance = 0.5;
// Coordinates are rounded to 0.1 px; this keeps 0.5 apart from 0.5000001.
constexpr double kRoundingSlack = 1e-9;

}  // namespace

bool CoordinatesMatch(const std::vector<double>& pupil, const double* reference) {
  for (std::size_t i = 0; i < pupil.size(); ++i) {
    // Against 10, a pupil's 10.5 matches and 10.6 does not.
    if (std::fabs(pupil[i] - reference[i]) > kPixelTolerance + kRoundingSlack) return false;
  }
  return true;
}

bool SameExactPart(const CanvasItem& a, const CanvasItem& b) {
  return a.kind == b.kind && a.fill == b.fill && a.outline == b.outline && a.width == b.width &&
         a.text == b.text && a.coords.size() == b.coords.size();
}

bool ItemsMatch(const CanvasItem& pupil, const CanvasItem& reference) {
  // The exact part goes first: its size check keeps CoordinatesMatch from reading past the
  // reference's coordinates.
  return SameExactPart(pupil, reference) && CoordinatesMatch(pupil.coords, reference.coords.data());
}

}  // namespace tavuno
