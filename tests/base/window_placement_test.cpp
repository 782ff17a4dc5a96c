#include "base/window_placement.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

TEST(PlaceWindowTest, KeepsTheDesignPlaceWhereItFitsAndMovesAsLittleAsItMust) {
  // The window as designed: at 317, 256 with a 1204 × 606 client area and a
  // 30-pixel title bar.
  const ScreenRect designed{317, 256, 1204, 636};
  struct Row {
    ScreenRect area;
    ScreenPoint place;
  } const rows[] = {
      {{0, 0, 1920, 1080}, {317, 256}},     // fits: the design place
      {{0, 0, 1521, 892}, {317, 256}},      // fits exactly
      {{0, 0, 1366, 768}, {162, 132}},      // the common school screen: left and up
      {{0, 0, 1366, 1080}, {162, 256}},     // only too narrow for the design place
      {{0, 28, 1366, 700}, {162, 92}},      // a work area below a top panel
      {{300, 300, 1400, 700}, {317, 300}},  // an area that starts below the design place
      {{0, 0, 1024, 768}, {0, 0}},          // narrower than the window: top-left
      {{0, 24, 1280, 600}, {0, 24}},        // lower than the window: the area's top-left
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PlaceWindow(designed, row.area), row.place)
        << row.area.left << "," << row.area.top << " " << row.area.width << "x" << row.area.height;
  }
}

}  // namespace
}  // namespace tavuno
