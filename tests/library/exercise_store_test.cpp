#include "library/exercise_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/errors.h"
#include "library/exercise_listing.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using testing::ReadFile;
using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::WriteFile;

// A fresh working directory with an exercise folder in it, current for the
// lifetime of the object.
struct Workspace {
  Workspace() { fs::create_directory(dir / "ruvocode"); }
  TempDir dir;
  ScopedCurrentDir current{dir.path()};

  std::string Exercise(const std::string& title) const { return dir / ("ruvocode/" + title); }
  // Every entry of the folder, dot files included, sorted.
  Names Entries(const std::string& folder = "ruvocode") const {
    Names names;
    for (const auto& entry : fs::directory_iterator(dir / folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

mode_t PermissionBits(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TextLines Lines(std::vector<std::string> lines) { return TextLines(std::move(lines)); }

// The message the save failed with, or "saved" when it did not fail.
std::string SaveOutcome(const std::string& title, const TextLines& lines) {
  try {
    SaveExercise(title, lines);
    return "saved";
  } catch (const AppError& error) {
    return error.what();
  }
}

std::string CreateError(const std::string& title) {
  return "Unable to create file \"./ruvocode/" + title + "\"";
}

// Runs `body` in a forked child and gives its exit status (-1 when it did
// not exit normally). Limits and identities set in the child stay there.
int ExitStatusInChild(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(SaveExerciseTest, WritesEveryLineFollowedByALineFeed) {
  Workspace work;
  SaveExercise("两行", Lines({"print(1)", "print(2)"}));
  EXPECT_EQ(ReadFile(work.Exercise("两行")), "print(1)\nprint(2)\n");
  EXPECT_EQ(fs::file_size(work.Exercise("两行")), 18u);
  SaveExercise("空", Lines({}));
  EXPECT_TRUE(fs::is_regular_file(work.Exercise("空")));
  EXPECT_EQ(fs::file_size(work.Exercise("空")), 0u);
  SaveExercise("请输入你要查找的题目内容", Lines({""}));
  EXPECT_EQ(ReadFile(work.Exercise("请输入你要查找的题目内容")), "\n");
}

TEST(SaveExerciseTest, ReplacesAnExistingExerciseWithoutADuplicate) {
  Workspace work;
  WriteFile(work.Exercise("猜数字"), "old text that is longer than the new one\n");
  SaveExercise("猜数字", Lines({"new"}));
  EXPECT_EQ(ReadFile(work.Exercise("猜数字")), "new\n");
  EXPECT_EQ(ListExerciseNames(work.dir / "ruvocode/*"), Names{"猜数字"});
}

TEST(SaveExerciseTest, NewFileGetsReadWriteForAllLessTheUmask) {
  Workspace work;
  {
    ScopedUmask mask(022);
    SaveExercise("a", Lines({"x"}));
  }
  {
    ScopedUmask mask(027);
    SaveExercise("b", Lines({"x"}));
  }
  EXPECT_EQ(PermissionBits(work.Exercise("a")), 0644u);
  EXPECT_EQ(PermissionBits(work.Exercise("b")), 0640u);
  EXPECT_EQ(work.Entries(), (Names{"a", "b"}));
}

TEST(SaveExerciseTest, KeepsThePermissionBitsOfTheOldFile) {
  Workspace work;
  ScopedUmask mask(077);
  WriteFile(work.Exercise("old"), "x\n");
  ::chmod(work.Exercise("old").c_str(), 0751);
  SaveExercise("old", Lines({"y"}));
  EXPECT_EQ(PermissionBits(work.Exercise("old")), 0751u);
  EXPECT_EQ(ReadFile(work.Exercise("old")), "y\n");
}

TEST(SaveExerciseTest, WritesThroughLinksAndKeepsThem) {
  Workspace work;
  TempDir elsewhere;
  WriteFile(elsewhere / "shared", "old\n");
  ::chmod((elsewhere / "shared").c_str(), 0604);
  WriteFile(work.Exercise("real"), "old\n");
  fs::create_symlink(elsewhere / "shared", work.Exercise("absolute"));
  fs::create_symlink("real", work.Exercise("relative"));
  fs::create_symlink("relative", work.Exercise("chain"));

  SaveExercise("absolute", Lines({"one"}));
  SaveExercise("chain", Lines({"two"}));

  EXPECT_EQ(ReadFile(elsewhere / "shared"), "one\n");
  EXPECT_EQ(PermissionBits(elsewhere / "shared"), 0604u);
  EXPECT_EQ(ReadFile(work.Exercise("real")), "two\n");
  EXPECT_EQ(fs::read_symlink(work.Exercise("absolute")), elsewhere.path() / "shared");
  EXPECT_EQ(fs::read_symlink(work.Exercise("relative")), "real");
  EXPECT_EQ(fs::read_symlink(work.Exercise("chain")), "relative");
  EXPECT_EQ(work.Entries(), (Names{"absolute", "chain", "real", "relative"}));
  EXPECT_EQ(Names{"shared"}, [&] {
    Names names;
    for (const auto& entry : fs::directory_iterator(elsewhere.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }());
}

TEST(SaveExerciseTest, DanglingLinkGetsItsTargetCreated) {
  Workspace work;
  fs::create_symlink("made", work.Exercise("ghost"));
  SaveExercise("ghost", Lines({"x"}));
  EXPECT_TRUE(fs::is_symlink(work.Exercise("ghost")));
  EXPECT_EQ(ReadFile(work.Exercise("made")), "x\n");
}

TEST(SaveExerciseTest, WriteCutShortLeavesTheOldExerciseWhole) {
  Workspace work;
  WriteFile(work.Exercise("small"), "print(1)\n");
  std::vector<std::string> big(20000, std::string(99, 'x'));
  int status = ExitStatusInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {64 * 1024, 64 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    return SaveOutcome("small", Lines(big)) == CreateError("small") ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(work.Exercise("small")), "print(1)\n");
  EXPECT_EQ(work.Entries(), Names{"small"});
}

TEST(SaveExerciseTest, MissingFolderFailsWithTheCreateError) {
  TempDir dir;
  ScopedCurrentDir current(dir.path());
  EXPECT_EQ(SaveOutcome("新题", Lines({"x"})), CreateError("新题"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(SaveExerciseTest, UnusableNamesFailAndTouchNothing) {
  Workspace work;
  fs::create_directory(work.Exercise("sub"));
  const std::string too_long(300, 'x');
  for (const std::string title : {"", ".", "..", "../escape", "sub/x", "sub", too_long.c_str()}) {
    EXPECT_EQ(SaveOutcome(title, Lines({"x"})), CreateError(title)) << title;
  }
  EXPECT_EQ(work.Entries(), Names{"sub"});
  EXPECT_TRUE(fs::is_empty(work.Exercise("sub")));
  EXPECT_EQ(work.Entries("."), Names{"ruvocode"});
}

// Folder and file permissions do not stop root, so the child gives up its
// privileges first when it has them.
int AsUnprivileged(const std::function<int()>& body) {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 3;
  return body();
}

TEST(SaveExerciseTest, NoPermissionFailsAndKeepsTheOldExercise) {
  Workspace work;
  ::chmod(work.dir.path().c_str(), 0755);
  WriteFile(work.Exercise("old"), "old\n");
  ::chmod(work.Exercise("old").c_str(), 0666);
  ::chmod(work.Exercise(".").c_str(), 0555);
  int locked_folder = ExitStatusInChild([&] {
    return AsUnprivileged([] {
      bool refused = SaveOutcome("old", Lines({"new"})) == CreateError("old") &&
                     SaveOutcome("new", Lines({"new"})) == CreateError("new");
      return refused ? 0 : 1;
    });
  });
  EXPECT_EQ(locked_folder, 0);

  ::chmod(work.Exercise(".").c_str(), 0777);
  ::chmod(work.Exercise("old").c_str(), 0444);
  int read_only_file = ExitStatusInChild([&] {
    return AsUnprivileged(
        [] { return SaveOutcome("old", Lines({"new"})) == CreateError("old") ? 0 : 1; });
  });
  EXPECT_EQ(read_only_file, 0);
  EXPECT_EQ(ReadFile(work.Exercise("old")), "old\n");
  EXPECT_EQ(work.Entries(), Names{"old"});
}

TEST(DeleteExerciseTest, RemovesTheNamedFileOnly) {
  Workspace work;
  WriteFile(work.Exercise("gone"), "x");
  WriteFile(work.Exercise("target"), "x");
  fs::create_symlink("target", work.Exercise("link"));
  EXPECT_TRUE(DeleteExercise("gone"));
  EXPECT_TRUE(DeleteExercise("link"));
  EXPECT_FALSE(DeleteExercise("gone"));
  EXPECT_EQ(work.Entries(), Names{"target"});
}

TEST(DeleteExerciseTest, UnusableNamesRemoveNothing) {
  Workspace work;
  WriteFile(work.dir / "victim", "x");
  fs::create_directory(work.Exercise("sub"));
  WriteFile(work.Exercise("sub/inner"), "x");
  for (const std::string title : {"", ".", "..", "../victim", "sub/inner"}) {
    EXPECT_FALSE(DeleteExercise(title)) << title;
  }
  EXPECT_TRUE(fs::exists(work.dir / "victim"));
  EXPECT_TRUE(fs::exists(work.Exercise("sub/inner")));
}

}  // namespace
}  // namespace tavuno
