#pragma once

#include <random>
#include <string>
#include <vector>

namespace tavuno::testing {

// Between `min_count` and `max_count` pieces, each drawn from `pieces`, joined.
inline std::string JoinRandomPieces(std::mt19937& random, const std::vector<std::string>& pieces,
                                    int min_count, int max_count) {
  std::string text;
  const int count = std::uniform_int_distribution<int>(min_count, max_count)(random);
  for (int i = 0; i < count; ++i) {
    text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
  }
  return text;
}

}  // namespace tavuno::testing
