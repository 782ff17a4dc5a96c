#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "blanks/random_source.h"

namespace tavuno::testing {

// Hands out fixed draws in order and keeps a log of the calls, such as
// "R D10 D8", so that a test can check both the draws' bounds and where the
// reseeds fall.
class ScriptedRandomSource : public RandomSource {
 public:
  explicit ScriptedRandomSource(std::vector<std::uint32_t> draws) : draws_(std::move(draws)) {}

  void Reseed() override { Log("R"); }

  std::uint32_t Draw(std::uint32_t n) override {
    Log("D" + std::to_string(n));
    if (next_ == draws_.size()) throw std::logic_error("more draws than scripted");
    const std::uint32_t value = draws_[next_++];
    if (value >= n) throw std::logic_error("scripted draw out of range: " + calls_);
    return value;
  }

  const std::string& calls() const { return calls_; }

 private:
  void Log(const std::string& call) { calls_ += (calls_.empty() ? "" : " ") + call; }

  std::vector<std::uint32_t> draws_;
  std::size_t next_ = 0;
  std::string calls_;
};

}  // namespace tavuno::testing
