#include "check/item_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "check/item_match.h"

namespace tavuno {
namespace {

using ItemList = std::vector<const CanvasItem*>;

// Items are filed in cells of a grid over their first and last point. The
// cells are wider than a match's reach on both sides, so a match lies in one
// of at most two cells along each of the four coordinates, and mostly in
// one.
constexpr double kCellSize = 8;
constexpr double kReach = 0.75;
constexpr std::size_t kGridCoordinates = 4;

// Cells far out are merged at the edge, which only makes more candidates.
std::int32_t CellOf(double coordinate) {
  constexpr double kEdge = 2e9;
  return static_cast<std::int32_t>(std::clamp(std::floor(coordinate / kCellSize), -kEdge, kEdge));
}

// Which coordinates place an item in the grid: the first point's and the
// last point's, fewer for an item of fewer.
struct GridPlace {
  std::array<std::size_t, kGridCoordinates> coordinates{};
  std::size_t count = 0;
};

GridPlace GridCoordinates(std::size_t count) {
  GridPlace place;
  for (std::size_t index : {std::size_t{0}, std::size_t{1}, count - 2, count - 1}) {
    const auto end = place.coordinates.begin() + place.count;
    if (index < count && std::find(place.coordinates.begin(), end, index) == end)
      place.coordinates[place.count++] = index;
  }
  return place;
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
  std::uint32_t exact_part = 0;
  std::array<std::int32_t, kGridCoordinates> cells{};
  bool operator==(const CellKey&) const = default;
};

struct CellKeyHash {
  // Neighbouring cells must land far apart in the table.
  static std::uint64_t Mix(std::uint64_t value) {
    value ^= value >> 30;
    value *= 0xBF58476D1CE4E5B9ull;
    value ^= value >> 27;
    value *= 0x94D049BB133111EBull;
    return value ^ (value >> 31);
  }
  std::size_t operator()(const CellKey& key) const {
    std::uint64_t hash = Mix(key.exact_part);
    for (std::int32_t cell : key.cells) hash = Mix(hash ^ static_cast<std::uint32_t>(cell));
    return static_cast<std::size_t>(hash);
  }
};

// Cell numbers by key in one small array of slots (a part of the key's
// hash and the cell's number), the keys themselves in the cells' order: a
// large drawing's cells then stay near each other in memory.
class CellTable {
 public:
  explicit CellTable(std::size_t cells) {
    std::size_t size = 16;
    while (size < 2 * cells) size *= 2;
    slots_.resize(size);
    keys_.reserve(cells);
  }
  // The key's number, given it the next number when it had none.
  std::pair<std::size_t, bool> Add(const CellKey& key) {
    const std::size_t hash = CellKeyHash{}(key);
    Slot& slot = slots_[SlotOf(key, hash)];
    if (slot.tag != 0) return {slot.cell, false};
    slot = Slot{Tag(hash), static_cast<std::uint32_t>(keys_.size())};
    keys_.push_back(key);
    return {slot.cell, true};
  }
  const CellKey& Key(std::size_t cell) const { return keys_[cell]; }
  std::optional<std::size_t> Find(const CellKey& key) const {
    const Slot& slot = slots_[SlotOf(key, CellKeyHash{}(key))];
    if (slot.tag == 0) return std::nullopt;
    return slot.cell;
  }

 private:
  struct Slot {
    // Never 0 for a used slot.
    std::uint32_t tag = 0;
    std::uint32_t cell = 0;
  };
  static std::uint32_t Tag(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32) | 1u; }
  std::size_t SlotOf(const CellKey& key, std::size_t hash) const {
    const std::uint32_t tag = Tag(hash);
    std::size_t at = hash & (slots_.size() - 1);
    while (slots_[at].tag != 0 && !(slots_[at].tag == tag && keys_[slots_[at].cell] == key))
      at = (at + 1) & (slots_.size() - 1);
    return at;
  }
  std::vector<Slot> slots_;
  std::vector<CellKey> keys_;
};

// For each pupil's item in turn, the reference's first unmatched item that
// matches it: what comparing every item with every item finds, found
// through the grid. The cells lie one after the other in one list, each in
// drawing order and closed by a place of its own that is never used.
class ReferenceGrid {
 public:
  explicit ReferenceGrid(const ItemList& reference)
      : reference_(reference), taken_(reference.size(), false), cells_(reference.size()) {
    std::vector<std::uint32_t>& cell_of = cell_of_;
    cell_of.resize(reference.size());
    std::vector<std::size_t> sizes;
    std::vector<std::size_t> widths;
    for (std::size_t index = 0; index < reference.size(); ++index) {
      const auto [cell, added] = cells_.Add(KeyOf(*reference[index]));
      if (added) {
        sizes.push_back(0);
        widths.push_back(reference[index]->coords.size());
      }
      cell_of[index] = cell;
      ++sizes[cell];
    }
    starts_.resize(sizes.size());
    std::vector<std::size_t> coordinate_starts(sizes.size());
    std::size_t start = 0;
    std::size_t coordinates = 0;
    for (std::size_t cell = 0; cell < sizes.size(); ++cell) {
      starts_[cell] = start;
      coordinate_starts[cell] = coordinates;
      start += sizes[cell] + 1;
      coordinates += sizes[cell] * widths[cell];
    }
    items_.assign(start, reference.size());
    coordinates_at_.assign(start, 0);
    coordinates_.resize(coordinates);
    next_free_.resize(start);
    for (std::size_t place = 0; place < start; ++place) next_free_[place] = place;
    std::vector<std::size_t> filled = starts_;
    for (std::size_t index = 0; index < reference.size(); ++index) {
      const std::size_t cell = cell_of[index];
      const std::size_t place = filled[cell]++;
      items_[place] = index;
      const std::vector<double>& coords = reference[index]->coords;
      coordinates_at_[place] = coordinate_starts[cell] + (place - starts_[cell]) * widths[cell];
      std::copy(coords.begin(), coords.end(), coordinates_.begin() + coordinates_at_[place]);
    }
  }

  bool MatchFirstFree(const CanvasItem& pupil) {
    const std::optional<std::size_t> exact = ExactPartOf(pupil, false);
    if (!exact) return false;
    const GridPlace chosen = GridCoordinates(pupil.coords.size());
    std::array<std::int32_t, kGridCoordinates> low{};
    std::array<std::int32_t, kGridCoordinates> high{};
    for (std::size_t d = 0; d < chosen.count; ++d) {
      low[d] = CellOf(pupil.coords[chosen.coordinates[d]] - kReach);
      high[d] = CellOf(pupil.coords[chosen.coordinates[d]] + kReach);
    }
    std::optional<std::size_t> best_place;
    std::size_t best_index = reference_.size();
    CellKey key;
    key.exact_part = *exact;
    key.cells = low;
    // Every combination of the low and high cell along each coordinate.
    while (true) {
      if (const std::optional<std::size_t> cell = CellOfKey(key)) {
        // The closing place holds no item, and its index is past them all.
        for (std::size_t place = starts_[*cell];; ++place) {
          place = FirstFreeFrom(place);
          const std::size_t index = items_[place];
          if (index >= best_index) break;
          // All of a cell share their exact part: only the coordinates
          // are left to compare.
          if (CoordinatesMatch(pupil.coords, coordinates_.data() + coordinates_at_[place])) {
            best_place = place;
            best_index = index;
            break;
          }
        }
      }
      std::size_t d = 0;
      while (d < chosen.count && key.cells[d] == high[d]) {
        key.cells[d] = low[d];
        ++d;
      }
      if (d == chosen.count) break;
      ++key.cells[d];
    }
    if (!best_place) return false;
    next_free_[*best_place] = *best_place + 1;
    taken_[best_index] = true;
    after_last_match_ = best_index + 1;
    return true;
  }

  // The reference's items no pupil's item took, in drawing order.
  std::vector<std::size_t> Untaken() const {
    std::vector<std::size_t> untaken;
    for (std::size_t index = 0; index < taken_.size(); ++index) {
      if (!taken_[index]) untaken.push_back(index);
    }
    return untaken;
  }

 private:
  // Drawings mostly agree in their order: the cell of the reference's item
  // after the last one matched is tried before the table.
  std::optional<std::size_t> CellOfKey(const CellKey& key) const {
    if (after_last_match_ < cell_of_.size()) {
      const std::size_t likely = cell_of_[after_last_match_];
      if (cells_.Key(likely) == key) return likely;
    }
    return cells_.Find(key);
  }

  CellKey KeyOf(const CanvasItem& item) {
    CellKey key;
    key.exact_part = *ExactPartOf(item, true);
    const GridPlace chosen = GridCoordinates(item.coords.size());
    for (std::size_t d = 0; d < chosen.count; ++d)
      key.cells[d] = CellOf(item.coords[chosen.coordinates[d]]);
    return key;
  }

  // The number of the item's exact part, numbered as first met; none when
  // no reference's item has it. Items one after another mostly share it.
  std::optional<std::size_t> ExactPartOf(const CanvasItem& item, bool add) {
    if (last_ && SameExactPart(*last_, item)) return last_part_;
    std::string part = ExactPart(item);
    auto found = exact_parts_.find(part);
    if (found == exact_parts_.end()) {
      if (!add) return std::nullopt;
      found = exact_parts_.emplace(std::move(part), exact_parts_.size()).first;
    }
    last_ = &item;
    last_part_ = found->second;
    return last_part_;
  }

  // The place itself when free, else the next free one after it, its
  // cell's closing place at the latest; the chain is shortened as it is
  // followed.
  std::size_t FirstFreeFrom(std::size_t place) {
    std::size_t root = place;
    while (next_free_[root] != root) root = next_free_[root];
    while (next_free_[place] != root)
      place = std::exchange(next_free_[place], static_cast<std::uint32_t>(root));
    return root;
  }

  const ItemList& reference_;
  std::vector<bool> taken_;
  // The cell of each reference's item.
  std::vector<std::uint32_t> cell_of_;
  std::size_t after_last_match_ = 0;
  std::unordered_map<std::string, std::size_t> exact_parts_;
  const CanvasItem* last_ = nullptr;
  std::size_t last_part_ = 0;
  CellTable cells_;
  std::vector<std::size_t> starts_;
  std::vector<std::uint32_t> items_;
  // Each place's item's coordinates, copied out so that looking through a
  // cell stays within a few lines of memory.
  std::vector<std::uint32_t> coordinates_at_;
  std::vector<double> coordinates_;
  std::vector<std::uint32_t> next_free_;
};

}  // namespace

Unmatched UnmatchedThroughGrid(const ItemList& pupil, const ItemList& reference) {
  ReferenceGrid grid(reference);
  Unmatched unmatched;
  for (std::size_t i = 0; i < pupil.size(); ++i) {
    if (!grid.MatchFirstFree(*pupil[i])) unmatched.pupil.push_back(i);
  }
  unmatched.reference = grid.Untaken();
  return unmatched;
}

}  // namespace tavuno
