/*
 * Checks how file sizes are worded for the user and when an exercise file counts as too large to
 * load. The size check returns the byte count for an oversized file and nullopt otherwise, and
 * that count can go into the message.
 */
#include "library/exercise_size.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

constexpr std::uintmax_t kMegabyte = 1024 * 1024;

TEST(ReadableFileSizeTest, MegabytesWithOneDecimalThenGigabytes) {
  // The unit is chosen after rounding: 1024 MB less a fiftieth is 1023.98, which would show as
  // "1024.0 MB", so it becomes "1.0 GB".
  const std::vector<std::pair<std::uintmax_t, std::string>> rows = {
      {0, "0.0 MB"},
      {kExerciseSizeLimit + 1, "8.0 MB"},
      {kMegabyte * 17 / 2, "8.5 MB"},
      {kMegabyte * 1023, "1023.0 MB"},
      {kMegabyte * 1024 - kMegabyte / 50, "1.0 GB"},
      {kMegabyte * 1024 * 5 / 2, "2.5 GB"},
  };
  for (const auto& [bytes, shown] : rows) {
    EXPECT_EQ(ReadableFileSize(bytes), shown) << bytes;
  }
  EXPECT_EQ(ExerciseTooLargeMessage(kExerciseSizeLimit + 1),
            "这道习题的文件太大了（8.0 MB），没有装入。");
}

TEST(OversizedExerciseFileTest, OnlyARegularFileBeyondTheLimitIsOversized) {
  testing::TempDir dir;
  const auto sized = [&](const std::string& name, std::uintmax_t bytes) {
    // The file has to exist before resize_file can stretch it.
    testing::WriteFile(dir / name, "");
    std::filesystem::resize_file(dir / name, bytes);  // sparse: costs no disk
    return dir / name;
  };
  EXPECT_EQ(OversizedExerciseFile(sized("at the limit", kExerciseSizeLimit)), std::nullopt);
  EXPECT_EQ(OversizedExerciseFile(sized("one byte more", kExerciseSizeLimit + 1)),
            kExerciseSizeLimit + 1);
  std::filesystem::create_symlink(dir / "one byte more", dir / "link");
  // The size is that of the link's target, not of the link.
  EXPECT_EQ(OversizedExerciseFile(dir / "link"), kExerciseSizeLimit + 1);
  EXPECT_EQ(OversizedExerciseFile(dir / "missing"), std::nullopt);
  EXPECT_EQ(OversizedExerciseFile(dir.path()), std::nullopt);
}

}  // namespace
}  // namespace tavuno
