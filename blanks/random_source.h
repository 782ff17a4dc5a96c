#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

namespace tavuno {

// The random draws of the blank makers. The makers take it by reference so
// that tests can script the draws.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Reseed() = 0;
  // A value from 0 to n - 1, for n of at least 1.
  virtual std::uint32_t Draw(std::uint32_t n) = 0;
};

// A deterministic generator of 32-bit outputs whose state after Seed depends
// on the seed alone.
class SeededGenerator {
 public:
  virtual ~SeededGenerator() = default;
  virtual void Seed(std::uint32_t seed) = 0;
  virtual std::uint32_t Next() = 0;
};

class MersenneTwisterGenerator : public SeededGenerator {
 public:
  void Seed(std::uint32_t seed) override { engine_.seed(seed); }
  std::uint32_t Next() override { return static_cast<std::uint32_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

// Whole seconds since the Unix epoch, cut to 32 bits.
std::uint32_t WallClockSeconds();

// Seeded from the clock second at every Reseed, so that all reseeds within
// one second restart the same sequence of draws. The clock is not read until
// the first Reseed.
class ClockRandomSource : public RandomSource {
 public:
  using Clock = std::function<std::uint32_t()>;

  ClockRandomSource();
  ClockRandomSource(Clock clock, std::unique_ptr<SeededGenerator> generator);

  void Reseed() override;
  // The integer part of u * n / 2^32 for the generator's next output u.
  std::uint32_t Draw(std::uint32_t n) override;

 private:
  Clock clock_;
  std::unique_ptr<SeededGenerator> generator_;
};

}  // namespace tavuno
