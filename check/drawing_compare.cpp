#include "check/drawing_compare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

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

// Items are filed in cells of a grid over their first and last point. The
// cells are wider than a match's reach on both sides, so a match lies in one
// of at most two cells along each of the four coordinates.
constexpr double kCellSize = 2;
constexpr double kReach = 0.75;
constexpr std::size_t kGridCoordinates = 4;

std::int64_t CellOf(double coordinate) {
  constexpr double kEdge = 4e18;
  return static_cast<std::int64_t>(std::clamp(std::floor(coordinate / kCellSize), -kEdge, kEdge));
}

// Which coordinates place an item in the grid: the first point's and the
// last point's, fewer for an item of fewer.
std::vector<std::size_t> GridCoordinates(std::size_t count) {
  std::vector<std::size_t> chosen;
  for (std::size_t index : {std::size_t{0}, std::size_t{1}, count - 2, count - 1}) {
    if (index < count && std::find(chosen.begin(), chosen.end(), index) == chosen.end())
      chosen.push_back(index);
  }
  return chosen;
}

// Everything but the coordinates' values, which an item must share with
// its match outright.
std::string ExactPart(const CanvasItem& item) {
  std::string key;
  for (const std::string* part : {&item.kind, &item.fill, &item.outline, &item.text}) {
    key += std::to_string(part->size()) + ':' + *part;
  }
  // 0.0 and -0.0 are one width.
  const double width = item.width == 0 ? 0.0 : item.width;
  char bytes[sizeof width];
  std::memcpy(bytes, &width, sizeof width);
  key.append(bytes, sizeof bytes);
  key += std::to_string(item.coords.size());
  return key;
}

struct CellKey {
  std::size_t exact_part = 0;
  std::array<std::int64_t, kGridCoordinates> cells{};
  bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
  std::size_t operator()(const CellKey& key) const {
    std::uint64_t hash = key.exact_part * 0x9E3779B97F4A7C15ull;
    for (std::int64_t cell : key.cells) {
      hash ^= static_cast<std::uint64_t>(cell) + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    }
    return static_cast<std::size_t>(hash);
  }
};

// The reference's items of one cell, in drawing order, and for each the
// next one not yet matched (a pointer chain shortened as it is followed).
struct GridCell {
  std::vector<std::size_t> items;
  std::vector<std::size_t> next_free;

  std::size_t FirstFreeFrom(std::size_t position) {
    std::size_t root = position;
    while (next_free[root] != root) root = next_free[root];
    while (next_free[position] != root) position = std::exchange(next_free[position], root);
    return root;
  }
  void Use(std::size_t position) { next_free[position] = position + 1; }
};

bool Finite(const CanvasItem& item) {
  if (!std::isfinite(item.width)) return false;
  return std::all_of(item.coords.begin(), item.coords.end(),
                     [](double value) { return std::isfinite(value); });
}

// For each pupil's item in turn, the reference's first unmatched item that
// matches it: what comparing every item with every item finds, found
// through the grid. Items that are not finite (never in a recorded drawing)
// are compared the long way.
class ReferenceGrid {
 public:
  explicit ReferenceGrid(const std::vector<CanvasItem>& reference) : reference_(reference) {
    for (std::size_t index = 0; index < reference.size(); ++index) {
      GridCell& cell = cells_[KeyOf(reference[index])];
      cell.items.push_back(index);
    }
    for (auto& [key, cell] : cells_) {
      cell.next_free.resize(cell.items.size() + 1);
      for (std::size_t i = 0; i < cell.next_free.size(); ++i) cell.next_free[i] = i;
    }
  }

  bool MatchFirstFree(const CanvasItem& pupil) {
    const auto exact = exact_parts_.find(ExactPart(pupil));
    if (exact == exact_parts_.end()) return false;
    const std::vector<std::size_t> chosen = GridCoordinates(pupil.coords.size());
    std::array<std::int64_t, kGridCoordinates> low{};
    std::array<std::int64_t, kGridCoordinates> high{};
    for (std::size_t d = 0; d < chosen.size(); ++d) {
      low[d] = CellOf(pupil.coords[chosen[d]] - kReach);
      high[d] = CellOf(pupil.coords[chosen[d]] + kReach);
    }
    GridCell* best_cell = nullptr;
    std::size_t best_position = 0;
    std::size_t best_index = reference_.size();
    CellKey key;
    key.exact_part = exact->second;
    key.cells = low;
    // Every combination of the low and high cell along each coordinate.
    while (true) {
      if (const auto found = cells_.find(key); found != cells_.end()) {
        GridCell& cell = found->second;
        for (std::size_t position = cell.FirstFreeFrom(0); position < cell.items.size();
             position = cell.FirstFreeFrom(position + 1)) {
          const std::size_t index = cell.items[position];
          if (index >= best_index) break;
          if (ItemsMatch(pupil, reference_[index])) {
            best_cell = &cell;
            best_position = position;
            best_index = index;
            break;
          }
        }
      }
      std::size_t d = 0;
      while (d < chosen.size() && key.cells[d] == high[d]) {
        key.cells[d] = low[d];
        ++d;
      }
      if (d == chosen.size()) break;
      ++key.cells[d];
    }
    if (!best_cell) return false;
    best_cell->Use(best_position);
    return true;
  }

 private:
  CellKey KeyOf(const CanvasItem& item) {
    CellKey key;
    key.exact_part = exact_parts_.emplace(ExactPart(item), exact_parts_.size()).first->second;
    const std::vector<std::size_t> chosen = GridCoordinates(item.coords.size());
    for (std::size_t d = 0; d < chosen.size(); ++d) key.cells[d] = CellOf(item.coords[chosen[d]]);
    return key;
  }

  const std::vector<CanvasItem>& reference_;
  std::unordered_map<std::string, std::size_t> exact_parts_;
  std::unordered_map<CellKey, GridCell, CellKeyHash> cells_;
};

std::vector<std::size_t> UnmatchedByEveryPair(const std::vector<CanvasItem>& pupil,
                                              const std::vector<CanvasItem>& reference) {
  std::vector<std::size_t> unmatched;
  std::vector<bool> reference_used(reference.size(), false);
  for (std::size_t i = 0; i < pupil.size(); ++i) {
    bool matched = false;
    for (std::size_t j = 0; j < reference.size() && !matched; ++j) {
      if (!reference_used[j] && ItemsMatch(pupil[i], reference[j])) {
        reference_used[j] = true;
        matched = true;
      }
    }
    if (!matched) unmatched.push_back(i);
  }
  return unmatched;
}

std::vector<std::size_t> UnmatchedItems(const std::vector<CanvasItem>& pupil,
                                        const std::vector<CanvasItem>& reference) {
  if (!std::all_of(pupil.begin(), pupil.end(), Finite) ||
      !std::all_of(reference.begin(), reference.end(), Finite))
    return UnmatchedByEveryPair(pupil, reference);
  ReferenceGrid grid(reference);
  std::vector<std::size_t> unmatched;
  for (std::size_t i = 0; i < pupil.size(); ++i) {
    if (!grid.MatchFirstFree(pupil[i])) unmatched.push_back(i);
  }
  return unmatched;
}

}  // namespace

std::vector<CanvasItem> AllCanvasItems(const Drawing& drawing) {
  std::vector<CanvasItem> items;
  for (const WindowWidget& window : drawing) CollectItems(window, items);
  return items;
}

bool ItemsMatch(const CanvasItem& pupil, const CanvasItem& reference) {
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
  comparison.unmatched_items = UnmatchedItems(pupil_items, reference_items);
  const bool every_reference_item_matched =
      pupil_items.size() - comparison.unmatched_items.size() == reference_items.size();
  comparison.same = comparison.unmatched_items.empty() && every_reference_item_matched &&
                    AllWidgets(pupil) == AllWidgets(reference);
  return comparison;
}

}  // namespace tavuno
