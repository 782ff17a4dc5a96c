/*
 * Checks the random source that seeds a generator from a clock and scales its outputs down to a
 * bound. A replaying generator feeds in chosen outputs to pin the arithmetic and records the seeds
 * to show when the clock is read. The Mersenne Twister generator then shows that a reseed in the
 * same second repeats the draws and that each value below a bound can turn up. The wall clock
 * itself is compared with time().
 */
#include "blanks/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "tests/blanks/fake_clock.h"

namespace tavuno {
namespace {

using testing::FakeClock;

// Replays fixed outputs and records the seeds it was given.
class ReplayGenerator : public SeededGenerator {
 public:
  ReplayGenerator(std::vector<std::uint32_t> outputs, std::vector<std::uint32_t>& seeds)
      : outputs_(std::move(outputs)), seeds_(seeds) {}
  void Seed(std::uint32_t seed) override {
    seeds_.push_back(seed);
    // Starts the outputs over, as seeding a real generator restarts its sequence.
    next_ = 0;
  }
  // at() throws once the outputs run out, so a draw that took more than one output would fail the
  // test.
  std::uint32_t Next() override { return outputs_.at(next_++); }

 private:
  std::vector<std::uint32_t> outputs_;
  // Refers to the test's own vector, because the generator is handed over to the source and the
  // test can no longer reach it. The vector must outlive the source.
  std::vector<std::uint32_t>& seeds_;
  std::size_t next_ = 0;
};

// A draw is the output times the bound, divided by 2^32 and rounded down. So 0x80000000 with the
// bound 10 gives 5, and even 0xFFFFFFFF gives only 9.
TEST(ClockRandomSourceTest, DrawScalesOneOutputDown) {
  std::vector<std::uint32_t> seeds;
  ClockRandomSource random(FakeClock({7}),
                           std::make_unique<ReplayGenerator>(
                               std::vector<std::uint32_t>{0, 0xFFFFFFFF, 0x80000000, 0x19999999,
                                                          0x1999999A, 0xFFFFFFFF, 0x7FFFFFFF},
                               seeds));
  random.Reseed();
  EXPECT_EQ(random.Draw(10), 0u);
  EXPECT_EQ(random.Draw(10), 9u);
  EXPECT_EQ(random.Draw(10), 5u);
  // 0x19999999 * 10 is just below 2^32, 0x1999999A * 10 just above.
  EXPECT_EQ(random.Draw(10), 0u);
  EXPECT_EQ(random.Draw(10), 1u);
  EXPECT_EQ(random.Draw(1), 0u);
  EXPECT_EQ(random.Draw(0xFFFFFFFF), 0x7FFFFFFEu);
}

TEST(ClockRandomSourceTest, EveryReseedSeedsWithTheCurrentSecond) {
  std::vector<std::uint32_t> seeds;
  // With no outputs to replay, this also shows that a reseed takes none.
  ClockRandomSource random(FakeClock({1700000000, 1700000000, 1700000001}),
                           std::make_unique<ReplayGenerator>(std::vector<std::uint32_t>{}, seeds));
  // Building the source does not seed the generator; the first Reseed() does.
  EXPECT_TRUE(seeds.empty());
  random.Reseed();
  random.Reseed();
  random.Reseed();
  EXPECT_EQ(seeds, (std::vector<std::uint32_t>{1700000000, 1700000000, 1700000001}));
}

std::vector<std::uint32_t> DrawSome(RandomSource& random) {
  std::vector<std::uint32_t> draws;
  for (std::uint32_t bound : {26u, 26u, 10u, 1000000u, 20u}) draws.push_back(random.Draw(bound));
  return draws;
}

TEST(ClockRandomSourceTest, ReseedInTheSameSecondRestartsTheSequence) {
  ClockRandomSource first(FakeClock({1700000000}), std::make_unique<MersenneTwisterGenerator>());
  ClockRandomSource second(FakeClock({1700000000}), std::make_unique<MersenneTwisterGenerator>());
  first.Reseed();
  const auto draws = DrawSome(first);
  first.Reseed();
  EXPECT_EQ(DrawSome(first), draws);
  // A separate source in the same second gives the same draws, so they depend on the seed alone.
  second.Reseed();
  EXPECT_EQ(DrawSome(second), draws);
}

TEST(ClockRandomSourceTest, DrawsStayBelowTheBound) {
  ClockRandomSource random(FakeClock({12345}), std::make_unique<MersenneTwisterGenerator>());
  random.Reseed();
  for (std::uint32_t bound : {1u, 4u, 6u, 7u, 8u, 10u, 20u, 26u}) {
    std::vector<bool> seen(bound, false);
    for (int i = 0; i < 2000; ++i) {
      const std::uint32_t value = random.Draw(bound);
      // Must stop the test here, since the value is used as an index next.
      ASSERT_LT(value, bound);
      seen[value] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(bound));
  }
}

// Reading time() on both sides lets the test pass when the second changes in between.
TEST(ClockRandomSourceTest, WallClockGivesTheSecondsSinceTheEpoch) {
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  const std::uint32_t seconds = WallClockSeconds();
  const auto after = static_cast<std::uint32_t>(std::time(nullptr));
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after + 1);  // time() may read a coarser clock
}

}  // namespace
}  // namespace tavuno
