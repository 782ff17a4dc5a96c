/*
 * Flattens two recorded drawings and compares the results in two ways: canvas items are paired off
 * one to one in any order, while widget classes and texts must agree in the order the tree is
 * walked. Both walks take a widget before its children, window by window, so an index in
 * unmatched_items can be looked up in AllCanvasItems of the same pupil drawing.
 */
#include "check/drawing_compare.h"

#include <cmath>
#include <string>

namespace tavuno {
namespace {

constexpr double kPixelTolerance = 0.5;
// Coordinates are rounded to 0.1 px; this keeps 0.5 apart from 0.5000001.
constexpr double kRoundingSlack = 1e-9;

void CollectItems(const WindowWidget& widget, std::vector<CanvasItem>& items) {
  items.insert(items.end(), widget.items.begin(), widget.items.end());
  for (const WindowWidget& child : widget.children) CollectItems(child, items);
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

}  // namespace

std::vector<CanvasItem> AllCanvasItems(const Drawing& drawing) {
  std::vector<CanvasItem> items;
  for (const WindowWidget& window : drawing) CollectItems(window, items);
  return items;
}

bool ItemsMatch(const CanvasItem& pupil, const CanvasItem& reference) {
  // The coordinate counts are compared here so that the loop below can read both lists with one
  // index.
  if (pupil.kind != reference.kind || pupil.fill != reference.fill ||
      pupil.outline != reference.outline || pupil.width != reference.width ||
      pupil.text != reference.text || pupil.coords.size() != reference.coords.size())
    return false;
  for (std::size_t i = 0; i < pupil.coords.size(); ++i) {
    if (std::fabs(pupil.coords[i] - reference.coords[i]) > kPixelTolerance + kRoundingSlack)
      return false;
  }
  return true;
}

DrawingComparison CompareDrawings(const Drawing& pupil, const Drawing& reference) {
  DrawingComparison comparison;
  const std::vector<CanvasItem> pupil_items = AllCanvasItems(pupil);
  const std::vector<CanvasItem> reference_items = AllCanvasItems(reference);
  // A reference item is used up by its first match, so a pupil who draws the same circle twice
  // where the reference has one gets the second listed as unmatched.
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
  // Each matched pupil item used up one reference item, so the difference is the number of
  // reference items used. With 2 pupil items, both matched, against 3 in the reference, this is
  // false although nothing is listed as unmatched.
  const bool every_reference_item_matched =
      pupil_items.size() - comparison.unmatched_items.size() == reference_items.size();
  comparison.same = comparison.unmatched_items.empty() && every_reference_item_matched &&
                    AllWidgets(pupil) == AllWidgets(reference);
  return comparison;
}

}  // namespace tavuno
