#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "blanks/random_source.h"

namespace tavuno::testing {

// A clock that reads the given seconds in turn and then stays on the last.
inline ClockRandomSource::Clock FakeClock(std::vector<std::uint32_t> seconds) {
  auto reads = std::make_shared<std::size_t>(0);
  return [seconds = std::move(seconds), reads]() {
    const std::size_t read = std::min(*reads, seconds.size() - 1);
    ++*reads;
    return seconds[read];
  };
}

// After Seed(s) its outputs draw, with the bound 26, the values s, s + 1,
// s + 2, ... modulo 26, so that the letter drawn shows the seed and how many
// draws followed it.
class LetterCountingGenerator : public SeededGenerator {
 public:
  void Seed(std::uint32_t seed) override { next_letter_ = seed % 26; }
  std::uint32_t Next() override {
    const std::uint64_t letter = next_letter_;
    next_letter_ = (next_letter_ + 1) % 26;
    // The smallest output whose draw with the bound 26 is `letter`.
    return static_cast<std::uint32_t>(((letter << 32) + 25) / 26);
  }

 private:
  std::uint32_t next_letter_ = 0;
};

}  // namespace tavuno::testing
