#include "check/drawing_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// Every pupil's item, in order, takes the first reference item not yet
// taken that matches it: the plain form the grid must agree with.
DrawingComparison CompareEveryPair(const Drawing& pupil, const Drawing& reference) {
  DrawingComparison comparison;
  const std::vector<CanvasItem> pupil_items = AllCanvasItems(pupil);
  const std::vector<CanvasItem> reference_items = AllCanvasItems(reference);
  std::vector<bool> reference_used(reference_items.size(), false);
  for (std::size_t i = 0; i < pupil_items.size(); ++i) {
    bool matched = false;
    for (std::size_t j = 0; j < reference_items.size() && !matched; ++j) {
      if (!reference_used[j] && ItemsMatch(pupil_items[i], reference_items[j])) {
        reference_used[j] = true;
        matched = true;
      }
    }
    if (!matched) comparison.unmatched_items.push_back(i);
  }
  for (std::size_t j = 0; j < reference_items.size(); ++j) {
    if (!reference_used[j]) comparison.missing_items.push_back(j);
  }
  // The random drawings' widgets are always alike.
  comparison.same =
      comparison.unmatched_items.empty() && pupil_items.size() == reference_items.size();
  return comparison;
}

// Drawings crowded into a few pixels, so that items lie within half a pixel
// of several others, on both sides of the grid's cell edges, exactly half a
// pixel apart and just over, in kinds, colours and widths that must be equal
// outright.
class RandomDrawings {
 public:
  explicit RandomDrawings(unsigned seed) : random_(seed) {}

  std::vector<CanvasItem> Items(std::size_t count) {
    std::vector<CanvasItem> items;
    for (std::size_t i = 0; i < count; ++i) items.push_back(Item());
    return items;
  }

  // The same items moved a little, some changed, dropped, doubled or added,
  // in another order.
  std::vector<CanvasItem> Changed(std::vector<CanvasItem> items) {
    for (CanvasItem& item : items) {
      for (double& value : item.coords) {
        if (Chance(0.3)) value += Pick<double>({0.5, -0.5, 0.4, -0.4, 0.6, -0.6, 0.1, -0.1, 1, 2});
      }
      if (Chance(0.05)) item.fill = Pick<std::string>({"#ff0000", "#0000ff"});
      if (Chance(0.05)) item.width = Pick<double>({0.0, -0.0, 1, 2});
    }
    if (!items.empty() && Chance(0.3)) items.erase(items.begin() + Below(items.size()));
    if (!items.empty() && Chance(0.3)) items.push_back(items[Below(items.size())]);
    if (Chance(0.3)) items.push_back(Item());
    if (Chance(0.7)) std::shuffle(items.begin(), items.end(), random_);
    return items;
  }

  // The items spread over two canvases of one window, or all on one.
  Drawing Split(const std::vector<CanvasItem>& items) {
    const std::size_t first = items.empty() ? 0 : Below(items.size() + 1);
    WindowWidget one{"Canvas", "", {items.begin(), items.begin() + first}, {}};
    WindowWidget two{"Canvas", "", {items.begin() + first, items.end()}, {}};
    return {WindowWidget{"Tk", "", {}, {one, two}}};
  }

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return *(choices.begin() + Below(choices.size()));
  }

  double Coordinate() {
    // Tenths around the cells' edges at every second pixel, negative ones
    // too, now and then far out, and rarely not a number at all.
    if (Chance(0.02)) return Pick<double>({1e17, -1e17, 4.5e15});
    if (Chance(0.001)) return std::nan("");
    return std::round(std::uniform_real_distribution<double>(-2.5, 2.5)(random_) * 10) / 10;
  }

  CanvasItem Item() {
    CanvasItem item;
    item.kind = Pick<std::string>({"line", "line", "line", "polygon", "text"});
    item.fill = Pick<std::string>({"#ff0000", "#ff0000", "#ff0000", "", "#0000ff"});
    item.outline = Chance(0.1) ? "#000000" : "";
    item.width = Pick<double>({1, 1, 1, 2, 0.0, -0.0});
    if (item.kind == "text") item.text = Pick<std::string>({"你好", "a"});
    const std::size_t count = Pick<std::size_t>({0, 1, 2, 2, 3, 4, 4, 6});
    for (std::size_t i = 0; i < count; ++i) item.coords.push_back(Coordinate());
    return item;
  }

  std::mt19937 random_;
};

// The grid must find what comparing every pair finds, to the item.
TEST(CompareDrawingsTest, AgreesWithComparingEveryPairOnRandomDrawings) {
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    RandomDrawings random(seed);
    const std::vector<CanvasItem> reference = random.Items(random.Below(60));
    const std::vector<CanvasItem> pupil = random.Changed(reference);
    const Drawing pupil_drawing = random.Split(pupil);
    const Drawing reference_drawing = random.Split(reference);
    const DrawingComparison fast = CompareDrawings(pupil_drawing, reference_drawing);
    const DrawingComparison plain = CompareEveryPair(pupil_drawing, reference_drawing);
    ASSERT_EQ(fast.unmatched_items, plain.unmatched_items) << "seed " << seed;
    ASSERT_EQ(fast.missing_items, plain.missing_items) << "seed " << seed;
    ASSERT_EQ(fast.same, plain.same) << "seed " << seed;
  }
}

TEST(CompareDrawingsTest, SameItemsInAnotherOrderAreTheSame) {
  const DrawingComparison comparison =
      CompareDrawings(Canvas({Line({0, 0, 1, 1}), Line({5, 5, 6, 6})}),
                      Canvas({Line({5, 5, 6, 6}), Line({0, 0, 1, 1})}));
  EXPECT_TRUE(comparison.same);
  EXPECT_TRUE(comparison.unmatched_items.empty());
  EXPECT_TRUE(comparison.missing_items.empty());
}

TEST(CompareDrawingsTest, NamesTheItemsWithoutMatchOnBothSides) {
  const DrawingComparison comparison =
      CompareDrawings(Canvas({Line({0, 0, 1, 1}), Line({9, 9, 6, 6}), Line({0, 0, 1, 1})}),
                      Canvas({Line({0, 0, 1, 1}), Line({5, 5, 6, 6}), Line({0, 0, 1, 1})}));
  EXPECT_FALSE(comparison.same);
  EXPECT_EQ(comparison.unmatched_items, std::vector<std::size_t>{1});
  EXPECT_EQ(comparison.missing_items, std::vector<std::size_t>{1});
}

// Of two reference's items that both match the pupil's one, it takes the
// first: the second is what is missing.
TEST(CompareDrawingsTest, AnItemMissingFromThePupilsDrawingDiffersAndIsNamed) {
  const DrawingComparison comparison =
      CompareDrawings(Canvas({Line({0, 0, 1, 1})}),
                      Canvas({Line({2, 2}), Line({0, 0, 1, 1}), Line({0.2, 0, 1, 1})}));
  EXPECT_FALSE(comparison.same);
  EXPECT_TRUE(comparison.unmatched_items.empty());
  EXPECT_EQ(comparison.missing_items, (std::vector<std::size_t>{0, 2}));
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
