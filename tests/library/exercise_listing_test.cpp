#include "library/exercise_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "library/exercise_paths.h"
#include "library/program_folder.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::WriteFile;

// The names the folder itself hands out, in its own order, without the two
// dot entries: the order the listing must keep.
Names RawFolderOrder(const fs::path& folder) {
  Names names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

Names Without(Names names, const Names& left_out) {
  std::erase_if(names, [&](const std::string& name) {
    return std::find(left_out.begin(), left_out.end(), name) != left_out.end();
  });
  return names;
}

TEST(ListExerciseNamesTest, ListsFilesInFolderOrderAndLeavesFoldersOut) {
  TempDir dir;
  WriteFile(dir / "a", "print(1)\n");
  WriteFile(dir / "b", "");
  fs::create_directory(dir / "c");
  Names listed = ListExerciseNames(dir.path().string() + "/*");
  EXPECT_EQ(Sorted(listed), (Names{"a", "b"}));
  EXPECT_EQ(listed, Without(RawFolderOrder(dir.path()), {"c"}));
}

TEST(ListExerciseNamesTest, JudgesEntriesThroughLinks) {
  TempDir dir;
  WriteFile(dir / ".hidden", "x");
  WriteFile(dir / "real", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink("real", dir / "link to file");
  fs::create_symlink("folder", dir / "link to folder");
  fs::create_symlink("nowhere", dir / "dangling");
  fs::create_symlink("loop", dir / "loop");
  Names listed = ListExerciseNames(dir.path().string() + "/*");
  EXPECT_EQ(Sorted(listed), (Names{".hidden", "link to file", "real"}));
  EXPECT_EQ(listed,
            Without(RawFolderOrder(dir.path()), {"folder", "link to folder", "dangling", "loop"}));
}

TEST(ListExerciseNamesTest, KeepsOddNamesAndOtherKindsOfFile) {
  TempDir dir;
  const std::string gb18030_name = "\xc4\xe3\xba\xc3";  // 你好 in GB18030, not UTF-8
  for (const std::string name : {"画 正方形", "请输入你要查找的题目内容", gb18030_name.c_str()}) {
    WriteFile(dir / name, "x");
  }
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(Sorted(ListExerciseNames(dir.path().string() + "/*")),
            Sorted({"画 正方形", "请输入你要查找的题目内容", gb18030_name, "pipe"}));
}

TEST(ListExerciseNamesTest, FolderThatCannotBeOpenedGivesNothing) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  EXPECT_TRUE(ListExerciseNames(dir / "missing/*").empty());
  EXPECT_TRUE(ListExerciseNames(dir / "file/*").empty());
  EXPECT_TRUE(ListExerciseNames(dir / "missing/./ruvocode/*").empty());
}

TEST(ListExerciseNamesTest, ReadsTheFolderTheSearchPathNames) {
  TempDir dir;
  fs::create_directory(dir / "ruvocode");
  WriteFile(dir / "ruvocode/猜数字", "x");
  WriteFile(dir / "outside", "x");
  EXPECT_EQ(ListExerciseNames(ExerciseListSearchPath(dir.path().string() + "/")), Names{"猜数字"});
  ScopedCurrentDir inside(dir.path());
  EXPECT_EQ(ListExerciseNames(ExerciseListSearchPath("")), Names{"猜数字"});
  EXPECT_EQ(ListExerciseNames("*"), Names{"outside"});
}

TEST(ExercisePathsTest, ListSearchPathFollowsTheProgramFolder) {
  EXPECT_EQ(ExerciseListSearchPath("/opt/app/"), "/opt/app/./ruvocode/*");
  EXPECT_EQ(ExerciseListSearchPath(""), "./ruvocode/*");
}

TEST(ExercisePathsTest, LoadPathUsesTheCurrentDirectoryAtTheCall) {
  TempDir first, second;
  {
    ScopedCurrentDir in_first(first.path());
    EXPECT_EQ(ExerciseLoadPath("画 正方形"), fs::current_path().string() + "/ruvocode/画 正方形");
  }
  ScopedCurrentDir in_second(second.path());
  EXPECT_EQ(ExerciseLoadPath("a"), fs::current_path().string() + "/ruvocode/a");
}

TEST(ExercisePathsTest, StorePathIsRelativeToTheCurrentDirectory) {
  EXPECT_EQ(ExerciseStorePath("猜数字"), "./ruvocode/猜数字");
  EXPECT_EQ(ExerciseStorePath(""), "./ruvocode/");
}

TEST(ProgramFolderPathTest, IsTheFolderOfTheRunningProgram) {
  std::string folder = ProgramFolderPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(folder, fs::canonical("/proc/self/exe").parent_path().string() + "/");
}

}  // namespace
}  // namespace tavuno
