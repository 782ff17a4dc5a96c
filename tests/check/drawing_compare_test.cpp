/*
 * Checks how two recorded drawings are compared, first as single canvas items and then as whole
 * windows. The table gives ItemsMatch pairs that differ in at most one property, so a failing row
 * names the property at fault. The later tests go through CompareDrawings, which tells whether the
 * drawings are the same and which of the pupil's items found no partner.
 */
#include "check/drawing_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavuno {
namespace {

// The braces fill CanvasItem by position, so a change in the order of its members shifts the
// values here. The defaults keep colour and width equal in rows that test something else.
CanvasItem Line(std::vector<double> coords, std::string fill = "#ff0000", double width = 1) {
  return {"line", std::move(coords), std::move(fill), "", width, ""};
}

Drawing Canvas(std::vector<CanvasItem> items) {
  WindowWidget canvas{"Canvas", "", std::move(items), {}};
  return {WindowWidget{"Tk", "", {}, {canvas}}};
}

struct ItemRow {
  std::string name;
  CanvasItem pupil;
  CanvasItem reference;
  bool match;
};

class ItemsMatchTable : public ::testing::TestWithParam<ItemRow> {};

TEST_P(ItemsMatchTable, MatchesWithinHalfAPixel) {
  EXPECT_EQ(ItemsMatch(GetParam().pupil, GetParam().reference), GetParam().match);
}

// An offset of exactly 0.5 still matches and 0.6 does not, so the limit is inclusive. 100.5 has an
// exact binary form, so rounding cannot tip the boundary row.
INSTANTIATE_TEST_SUITE_P(
    Rows, ItemsMatchTable,
    ::testing::Values(ItemRow{"Equal", Line({0, 0, 100, 0}), Line({0, 0, 100, 0}), true},
                      ItemRow{"HalfAPixelOff", Line({0, 0, 100.5, 0}), Line({0, 0, 100, 0}), true},
                      ItemRow{"MoreThanHalfAPixelOff", Line({0, 0, 100.6, 0}), Line({0, 0, 100, 0}),
                              false},
                      ItemRow{"OtherColour", Line({0, 0}, "#00ff00"), Line({0, 0}), false},
                      ItemRow{"OtherWidth", Line({0, 0}, "#ff0000", 2), Line({0, 0}), false},
                      ItemRow{"MorePoints", Line({0, 0, 1, 1}), Line({0, 0}), false},
                      ItemRow{"OtherKind", CanvasItem{"polygon", {0, 0}, "#ff0000", "", 1, ""},
                              Line({0, 0}), false},
                      ItemRow{"OtherText", CanvasItem{"text", {0, 0}, "", "", 0, "你好"},
                              CanvasItem{"text", {0, 0}, "", "", 0, "您好"}, false}),
    [](const ::testing::TestParamInfo<ItemRow>& info) { return info.param.name; });

TEST(CompareDrawingsTest, SameItemsInAnotherOrderAreTheSame) {
  const DrawingComparison comparison =
      CompareDrawings(Canvas({Line({0, 0, 1, 1}), Line({5, 5, 6, 6})}),
                      Canvas({Line({5, 5, 6, 6}), Line({0, 0, 1, 1})}));
  EXPECT_TRUE(comparison.same);
  EXPECT_TRUE(comparison.unmatched_items.empty());
}

TEST(CompareDrawingsTest, NamesThePupilsItemsWithoutMatch) {
  const DrawingComparison comparison =
      CompareDrawings(Canvas({Line({0, 0, 1, 1}), Line({9, 9, 6, 6}), Line({0, 0, 1, 1})}),
                      Canvas({Line({0, 0, 1, 1}), Line({5, 5, 6, 6}), Line({0, 0, 1, 1})}));
  EXPECT_FALSE(comparison.same);
  // Indexes count the pupil's items from 0: item 1, the line from 9,9 to 6,6, has no partner. The
  // equal lines at 0 and 2 meet two equal lines in the reference, so neither is left over.
  EXPECT_EQ(comparison.unmatched_items, std::vector<std::size_t>{1});
}

TEST(CompareDrawingsTest, AnItemMissingFromThePupilsDrawingDiffers) {
  const DrawingComparison comparison =
      CompareDrawings(Canvas({Line({0, 0, 1, 1})}), Canvas({Line({0, 0, 1, 1}), Line({2, 2})}));
  EXPECT_FALSE(comparison.same);
  // The pupil's one line has its partner, so the list is empty although the drawings differ. An
  // empty list alone therefore does not mean that they are the same.
  EXPECT_TRUE(comparison.unmatched_items.empty());
}

TEST(CompareDrawingsTest, WidgetsAndTheirTextsMustBeEqual) {
  const Drawing hello = {WindowWidget{"Tk", "", {}, {{"Label", "你好", {}, {}}}}};
  const Drawing bye = {WindowWidget{"Tk", "", {}, {{"Label", "再见", {}, {}}}}};
  const Drawing button = {WindowWidget{"Tk", "", {}, {{"Button", "你好", {}, {}}}}};
  EXPECT_TRUE(CompareDrawings(hello, hello).same);
  EXPECT_FALSE(CompareDrawings(hello, bye).same);
  EXPECT_FALSE(CompareDrawings(hello, button).same);
  EXPECT_FALSE(CompareDrawings(hello, {}).same);
  // Two drawings without any window are the same, while the line above shows that a window against
  // none is a difference.
  EXPECT_TRUE(CompareDrawings({}, {}).same);
}

}  // namespace
}  // namespace tavuno
