/*
 * Turns a generator's 32-bit outputs into draws below a bound, and restarts that generator from
 * the clock's value on request.
 */
#include "blanks/random_source.h"

#include <chrono>

namespace tavuno {

std::uint32_t WallClockSeconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

ClockRandomSource::ClockRandomSource()
    : ClockRandomSource(WallClockSeconds, std::make_unique<MersenneTwisterGenerator>()) {}

ClockRandomSource::ClockRandomSource(Clock clock, std::unique_ptr<SeededGenerator> generator)
    : clock_(std::move(clock)), generator_(std::move(generator)) {}

void ClockRandomSource::Reseed() { generator_->Seed(clock_()); }

std::uint32_t ClockRandomSource::Draw(std::uint32_t n) {
  const std::uint64_t output = generator_->Next();
  // The 64-bit product cannot overflow, and its upper half stays below n: with n = 10, an output
  // of 0x80000000 gives 5.
  return static_cast<std::uint32_t>((output * n) >> 32);
}

}  // namespace tavuno
