#include "check/drawing_compare.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "check/item_grid.h"
#include "check/item_match.h"

namespace tavuno {
namespace {

// The items where they are: copying a large drawing's items costs more than
// comparing them.
using ItemList = std::vector<const CanvasItem*>;

void CollectItems(const WindowWidget& widget, ItemList& items) {
  for (const CanvasItem& item : widget.items) items.push_back(&item);
  for (const WindowWidget& child : widget.children) CollectItems(child, items);
}

ItemList ItemsWhereTheyAre(const Drawing& drawing) {
  ItemList items;
  for (const WindowWidget& window : drawing) CollectItems(window, items);
  return items;
}

// The widgets without their items, in order: what must be equal outright.
void CollectWidgets(const WindowWidget& widget, std::vector<std::string>& widgets) {
  widgets.push_back(widget.widget_class + '\n' + widget.text);
  for (const WindowWidget& child : widget.children) CollectWidgets(child, widgets);
}

std::vector<std::string> AllWidgets(const Drawing& drawing) {
  std::vector<std::string> widgets;
  for (const WindowWidget& window : drawing) CollectWidgets(window, widgets);
  return widgets;
}

// A coordinate that is not a number is within half a pixel of every other,
// which no grid can file. Recorded drawings never hold one; should one come
// all the same, every pair is compared.
bool Finite(const CanvasItem* item) {
  if (!std::isfinite(item->width)) return false;
  return std::all_of(item->coords.begin(), item->coords.end(),
                     [](double value) { return std::isfinite(value); });
}

Unmatched UnmatchedByEveryPair(const ItemList& pupil, const ItemList& reference) {
  Unmatched unmatched;
  std::vector<bool> reference_used(reference.size(), false);
  for (std::size_t i = 0; i < pupil.size(); ++i) {
    bool matched = false;
    for (std::size_t j = 0; j < reference.size() && !matched; ++j) {
      if (!reference_used[j] && ItemsMatch(*pupil[i], *reference[j])) {
        reference_used[j] = true;
        matched = true;
      }
    }
    if (!matched) unmatched.pupil.push_back(i);
  }
  for (std::size_t j = 0; j < reference.size(); ++j) {
    if (!reference_used[j]) unmatched.reference.push_back(j);
  }
  return unmatched;
}

Unmatched UnmatchedItems(const ItemList& pupil, const ItemList& reference) {
  if (!std::all_of(pupil.begin(), pupil.end(), Finite) ||
      !std::all_of(reference.begin(), reference.end(), Finite))
    return UnmatchedByEveryPair(pupil, reference);
  return UnmatchedThroughGrid(pupil, reference);
}

}  // namespace

std::vector<CanvasItem> AllCanvasItems(const Drawing& drawing) {
  std::vector<CanvasItem> items;
  for (const CanvasItem* item : ItemsWhereTheyAre(drawing)) items.push_back(*item);
  return items;
}

DrawingComparison CompareDrawings(const Drawing& pupil, const Drawing& reference) {
  DrawingComparison comparison;
  const ItemList pupil_items = ItemsWhereTheyAre(pupil);
  const ItemList reference_items = ItemsWhereTheyAre(reference);
  Unmatched unmatched = UnmatchedItems(pupil_items, reference_items);
  comparison.unmatched_items = std::move(unmatched.pupil);
  comparison.missing_items = std::move(unmatched.reference);
  comparison.same = comparison.unmatched_items.empty() && comparison.missing_items.empty() &&
                    AllWidgets(pupil) == AllWidgets(reference);
  return comparison;
}

}  // namespace tavuno
