#include "check/drawing_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavuno {
namespace {

// A drawing is scaled alike both ways to fill the view within a margin, and
// centred; a drawing of one point is not blown up.
TEST(DrawingFitTest, ScalesAlikeAndCentres) {
  const CanvasItem wide{"line", {-50, 0, 50, 50}, "#000000", "", 1, ""};
  DrawingFit fit = FitBoth({wide}, {}, 220, 120);
  EXPECT_DOUBLE_EQ(fit.scale, 2.04);
  EXPECT_DOUBLE_EQ(-50 * fit.scale + fit.offset_x, 8);
  EXPECT_DOUBLE_EQ(50 * fit.scale + fit.offset_x, 212);
  EXPECT_DOUBLE_EQ(25 * fit.scale + fit.offset_y, 60);

  const CanvasItem dot{"oval", {10, 10, 10, 10}, "#ff0000", "", 1, ""};
  fit = FitBoth({dot}, {}, 220, 120);
  EXPECT_DOUBLE_EQ(10 * fit.scale + fit.offset_x, 110);
  EXPECT_LE(fit.scale, 104);
}

// A square a quarter bigger than the reference's stays a quarter bigger on
// the screen, and both fit, whichever is passed first.
TEST(DrawingFitTest, BothDrawingsShareOneScale) {
  const CanvasItem square{"polygon", {0, 0, 100, 0, 100, 100, 0, 100}, "#ff0000", "", 1, ""};
  const CanvasItem bigger{"polygon", {0, 0, 125, 0, 125, 125, 0, 125}, "#ff0000", "", 1, ""};
  const DrawingFit fit = FitBoth({bigger}, {square}, 380, 260);
  const DrawingFit swapped = FitBoth({square}, {bigger}, 380, 260);
  EXPECT_DOUBLE_EQ(fit.scale, swapped.scale);
  EXPECT_DOUBLE_EQ(fit.offset_x, swapped.offset_x);
  EXPECT_DOUBLE_EQ(fit.scale, FitBoth({bigger}, {}, 380, 260).scale);
  EXPECT_DOUBLE_EQ(125 * fit.scale + fit.offset_y, 252);
  EXPECT_DOUBLE_EQ((125 * fit.scale) / (100 * fit.scale), 1.25);
}

CanvasItem Polygon(std::vector<double> coords) {
  return {"polygon", std::move(coords), "#000000", "#000000", 1, ""};
}

struct NothingRow {
  std::string name;
  std::vector<CanvasItem> items;
  bool nothing;
};

class DrewNothingTable : public ::testing::TestWithParam<NothingRow> {};

TEST_P(DrewNothingTable, TellsATurtleLeftAloneFromADrawing) {
  EXPECT_EQ(DrewNothing(GetParam().items), GetParam().nothing);
}

// What turtle leaves on the canvas when the program drew nothing: its
// backdrop, the pen's empty line and its arrow.
const CanvasItem kBackdrop{"image", {0, 0}, "", "", 0, ""};
const CanvasItem kNoLine{"line", {0, 0, 0, 0}, "", "", 2, ""};
const CanvasItem kArrow = Polygon({0, -0.0, -9, -5, -7, -0.0, -9, 5});

INSTANTIATE_TEST_SUITE_P(
    Rows, DrewNothingTable,
    ::testing::Values(
        NothingRow{"NoItems", {}, true},
        NothingRow{"TurtleLeftAlone", {kBackdrop, kNoLine, kNoLine, kArrow}, true},
        NothingRow{"HiddenTurtle", {kBackdrop, kNoLine, Polygon({0, 0, 0, 0, 0, 0})}, true},
        // Turned, twice the size and moved with the pen up.
        NothingRow{"ArrowTurnedAndBigger", {Polygon({50, 50, 40, 68, 50, 64, 60, 68})}, true},
        NothingRow{
            "ALine", {kArrow, CanvasItem{"line", {0, 0, 50, 0}, "#000000", "", 1, ""}}, false},
        NothingRow{"AText", {CanvasItem{"text", {0, 0}, "#000000", "", 0, "你好"}}, false},
        NothingRow{"ASquare", {Polygon({0, 0, 10, 0, 10, 10, 0, 10})}, false}),
    [](const ::testing::TestParamInfo<NothingRow>& info) { return info.param.name; });

}  // namespace
}  // namespace tavuno
