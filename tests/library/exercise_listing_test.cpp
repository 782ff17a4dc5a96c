#include "library/exercise_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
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
  // Compared unsorted: directory order is unspecified, so the raw order of the same folder is the
  // one usable reference.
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
  // A link to itself can never be resolved, so following it fails with an error, as it does for
  // the dangling one.
  fs::create_symlink("loop", dir / "loop");
  Names listed = ListExerciseNames(dir.path().string() + "/*");
  EXPECT_EQ(Sorted(listed), (Names{".hidden", "link to file", "real"}));
  EXPECT_EQ(listed,
            Without(RawFolderOrder(dir.path()), {"folder", "link to folder", "dangling", "loop"}));
}

TEST(ListExerciseNamesTest, KeepsOddNames) {
  TempDir dir;
  const std::string gb18030_name = "\xc4\xe3\xba\xc3";  // 你好 in GB18030, not UTF-8
  // The c_str() gives the braced list one element type, const char*; a std::string among the
  // literals would not compile here.
  for (const std::string name : {"画 正方形", "请输入你要查找的题目内容", gb18030_name.c_str()}) {
    WriteFile(dir / name, "x");
  }
  EXPECT_EQ(Sorted(ListExerciseNames(dir.path().string() + "/*")),
            Sorted({"画 正方形", "请输入你要查找的题目内容", gb18030_name}));
}

// A click on any of these would block for ever or read without end.
TEST(ListExerciseNamesTest, LeavesOutEverythingButRegularFiles) {
  TempDir dir;
  WriteFile(dir / "exercise", "x");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink(dir / "pipe", dir / "link to pipe");
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink("/dev/null", dir / "null");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "socket";
  // Strictly less leaves room for a terminating zero. The copy below does not write one; it comes
  // from the zeroed address.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  // Binding creates the socket's entry in the folder, and closing the descriptor does not remove
  // it, so the listing still meets it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  // Creating a device needs root, as CI has; elsewhere the links stand in.
  if (::mknod((dir / "device").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0) {
    // Missing privilege is the one accepted reason for having no device; another error would mean
    // the test setup itself is broken.
    ASSERT_EQ(errno, EPERM);
  }
  EXPECT_EQ(ListExerciseNames(dir.path().string() + "/*"), Names{"exercise"});
}

TEST(ListExerciseNamesTest, HidesTheSavesTemporaryFilesAndClearsOldOnes) {
  TempDir dir;
  WriteFile(dir / "exercise", "x");
  WriteFile(dir / ".tavuno-save-fresh123", "being written");
  WriteFile(dir / ".tavuno-save-stale123", "left by a crash");
  WriteFile(dir / ".tavuno-save", "no suffix: an exercise");
  fs::create_directory(dir / ".tavuno-save-folder");
  fs::create_symlink("exercise", dir / ".tavuno-save-link");
  // Only the regular file among the old ones is the save's own.
  const timespec two_hours_ago = {::time(nullptr) - 2 * 3600, 0};
  // The first element is the access time, the second the modification time; both are set two hours
  // back.
  const timespec times[2] = {two_hours_ago, two_hours_ago};
  for (const char* name : {".tavuno-save-stale123", ".tavuno-save-folder", ".tavuno-save-link"}) {
    // Without AT_SYMLINK_NOFOLLOW the link's target, "exercise", would be aged and the link itself
    // would stay fresh.
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }

  EXPECT_EQ(Sorted(ListExerciseNames(dir.path().string() + "/*")),
            (Names{".tavuno-save", "exercise"}));
  // Must come after the listing above, which does the clearing. The fresh file is hidden but still
  // on disk, since a save may be writing it; the old folder and the old link are hidden and kept
  // too.
  EXPECT_EQ(Sorted(RawFolderOrder(dir.path())),
            (Names{".tavuno-save", ".tavuno-save-folder", ".tavuno-save-fresh123",
                   ".tavuno-save-link", "exercise"}));
}

TEST(ListExerciseNamesTest, FolderThatCannotBeOpenedGivesNothing) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  EXPECT_TRUE(ListExerciseNames(dir / "missing/*").empty());
  // Here the parent exists but is a regular file, so opening it as a folder fails just like a
  // missing one.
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
  // With an empty program folder the search path is relative, so this finds the exercise only
  // because the current directory was switched first.
  EXPECT_EQ(ListExerciseNames(ExerciseListSearchPath("")), Names{"猜数字"});
  // A pattern without a slash reads the current directory itself; "ruvocode" is there too but is a
  // folder.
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
    // The expected value comes from current_path() rather than first.path(), because the two can
    // differ in spelling when the temporary folder is reached through a link.
    EXPECT_EQ(ExerciseLoadPath("画 正方形"), fs::current_path().string() + "/ruvocode/画 正方形");
  }
  ScopedCurrentDir in_second(second.path());
  // A directory remembered from the first call would still give the first folder here.
  EXPECT_EQ(ExerciseLoadPath("a"), fs::current_path().string() + "/ruvocode/a");
}

TEST(ExercisePathsTest, StorePathIsRelativeToTheCurrentDirectory) {
  EXPECT_EQ(ExerciseStorePath("猜数字"), "./ruvocode/猜数字");
  // The path is plain joining: an empty title is not refused here and yields the folder itself.
  EXPECT_EQ(ExerciseStorePath(""), "./ruvocode/");
}

TEST(ProgramFolderPathTest, IsTheFolderOfTheRunningProgram) {
  std::string folder = ProgramFolderPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // Resolving /proc/self/exe gives the real location of the binary, independent of the current
  // directory and of how the program was started.
  EXPECT_EQ(folder, fs::canonical("/proc/self/exe").parent_path().string() + "/");
}

}  // namespace
}  // namespace tavuno
