/*
 * A linear, byte-wise substring scan over the names in list order.
 */
#include "library/exercise_search.h"

namespace tavuno {

int FindFirstExercise(const std::vector<std::string>& names, std::string_view text) {
  // An empty text would otherwise match the first name at position 0.
  if (text.empty()) return -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tavuno
