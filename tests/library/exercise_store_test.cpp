#include "library/exercise_store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/errors.h"
#include "library/exercise_listing.h"
#include "library/loss_consent.h"
#include "library/trashless_folders.h"
#include "process/process_signals.h"
#include "tests/support/child_outcome.h"
#include "tests/support/scratch_home.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trashless_dir.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using testing::OutcomeInChild;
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
std::string SaveOutcome(const std::string& title, const TextLines& lines,
                        const LossConsent& consent = {}) {
  try {
    SaveExercise(title, lines, consent);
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
    IgnoreFileSizeSignal();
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

// Takes on numeric ids that no account needs to have; only root can.
bool SwitchIdentity(uid_t uid, gid_t gid, const std::vector<gid_t>& groups) {
  return ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(gid, gid, gid) == 0 &&
         ::setresuid(uid, uid, uid) == 0;
}

// Folder and file permissions do not stop root, so the child gives up its
// privileges first when it has them.
int AsUnprivileged(const std::function<int()>& body) {
  if (::geteuid() == 0 && !SwitchIdentity(65534, 65534, {})) return 3;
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

// The trash would take a folder whole, with the exercises in it.
TEST(DeleteExerciseTest, UnusableNamesAndFoldersRemoveNothing) {
  Workspace work;
  WriteFile(work.dir / "victim", "x");
  fs::create_directory(work.Exercise("sub"));
  WriteFile(work.Exercise("sub/inner"), "x");
  for (const std::string title : {"", ".", "..", "../victim", "sub/inner", "sub"}) {
    EXPECT_FALSE(DeleteExercise(title)) << title;
  }
  EXPECT_TRUE(fs::exists(work.dir / "victim"));
  EXPECT_TRUE(fs::exists(work.Exercise("sub/inner")));
}

// The trash of this test program's scratch home (see its main), emptied
// before each test so that what a test finds there is its own doing.
class TrashTest : public ::testing::Test {
 protected:
  TrashTest() {
    const std::string trash = Trash().string();
    // Never the user's own trash, whatever main this program was built with.
    if (trash.find("/tavuno-test-") == std::string::npos) {
      std::fprintf(stderr, "%s is no scratch trash\n", trash.c_str());
      std::abort();
    }
    fs::remove_all(trash);
  }

  static fs::path Trash() { return testing::TrashFolder(); }

  static Names Trashed() {
    Names names;
    if (!fs::exists(testing::TrashFiles())) return names;
    for (const auto& entry : fs::directory_iterator(testing::TrashFiles())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Puts the trashed `name` back where its .trashinfo says it came from, as
  // a file manager's "restore" does.
  static void Restore(const std::string& name) {
    std::ifstream info(testing::TrashInfo() / (name + ".trashinfo"));
    std::string line, original;
    bool dated = false;
    while (std::getline(info, line)) {
      if (line.starts_with("Path=")) original = PercentDecoded(line.substr(5));
      if (line.starts_with("DeletionDate=")) dated = true;
    }
    ASSERT_TRUE(dated);
    ASSERT_FALSE(original.empty());
    fs::rename(testing::TrashFiles() / name, original);
  }

  static std::string PercentDecoded(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size()) {
        bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        bytes += text[i];
      }
    }
    return bytes;
  }
};

TEST_F(TrashTest, ASaveThatChangesAnExerciseMovesTheOldTextToTheTrash) {
  Workspace work;
  SaveExercise("新题", Lines({"print(1)"}));
  SaveExercise("新题", Lines({"print(1)"}));
  EXPECT_EQ(Trashed(), Names{}) << "nothing was lost, so nothing goes to the trash";

  WriteFile(work.Exercise("猜 数字%"), "print('old')\n");
  SaveExercise("猜 数字%", Lines({"print('new')"}));
  EXPECT_EQ(ReadFile(work.Exercise("猜 数字%")), "print('new')\n");
  ASSERT_EQ(Trashed(), Names{"猜 数字%"});
  EXPECT_EQ(ReadFile(testing::TrashFiles() / "猜 数字%"), "print('old')\n");
  EXPECT_EQ(work.Entries(), (Names{"新题", "猜 数字%"}));

  fs::remove(work.Exercise("猜 数字%"));
  Restore("猜 数字%");
  EXPECT_EQ(ReadFile(work.Exercise("猜 数字%")), "print('old')\n");
}

// Only the named entry goes: a link, not the file it leads to.
TEST_F(TrashTest, DeleteMovesTheNamedEntryToTheTrash) {
  Workspace work;
  WriteFile(work.Exercise("猜数字"), "print(1)\n");
  WriteFile(work.Exercise("target"), "kept\n");
  fs::create_symlink("target", work.Exercise("link"));
  EXPECT_TRUE(DeleteExercise("猜数字"));
  EXPECT_TRUE(DeleteExercise("link"));
  EXPECT_FALSE(DeleteExercise("猜数字"));
  EXPECT_EQ(work.Entries(), Names{"target"});
  EXPECT_EQ(Trashed(), (Names{"link", "猜数字"}));
  EXPECT_TRUE(fs::is_symlink(testing::TrashFiles() / "link"));

  Restore("猜数字");
  EXPECT_EQ(ReadFile(work.Exercise("猜数字")), "print(1)\n");
}

// What the trash refused to take, or "done" when nothing was refused.
std::string Refused(const std::function<void()>& store) {
  try {
    store();
    return "done";
  } catch (const TrashRefusedError& refused) {
    return refused.Refusal().reason;
  }
}

// A home trash that cannot be made (a file stands where its folder should
// be) stops even root, who ignores permission bits.
TEST_F(TrashTest, ABrokenTrashLosesNothingUntilTheUserAgrees) {
  Workspace work;
  WriteFile(Trash().string(), "a file where the trash folder should be");
  WriteFile(work.Exercise("changed"), "old\n");
  WriteFile(work.Exercise("deleted"), "old\n");

  const std::string save_refused = Refused([] { SaveExercise("changed", Lines({"new"})); });
  EXPECT_NE(save_refused.find(Trash().string()), std::string::npos)
      << "GLib's reason names the broken trash: " << save_refused;
  EXPECT_NE(Refused([] { DeleteExercise("deleted"); }), "done");
  EXPECT_EQ(ReadFile(work.Exercise("changed")), "old\n");
  EXPECT_EQ(ReadFile(work.Exercise("deleted")), "old\n");
  EXPECT_EQ(work.Entries(), (Names{"changed", "deleted"})) << "no temporary file is left";

  // Nothing would be lost: a new exercise, or the same text again.
  EXPECT_EQ(Refused([] { SaveExercise("new", Lines({"x"})); }), "done");
  EXPECT_EQ(Refused([] { SaveExercise("changed", Lines({"old"})); }), "done");

  // A folder agreed to earlier stands only for a drive without a trash,
  // not for a broken trash that a teacher can repair.
  TrashlessFolders agreed;
  agreed.Add(work.Exercise(""));
  ASSERT_TRUE(agreed.Contains("./ruvocode/"));
  EXPECT_NE(Refused([&] { DeleteExercise("deleted", {.trashless_folders = &agreed}); }), "done");

  SaveExercise("changed", Lines({"new"}), {.this_time = true});
  EXPECT_TRUE(DeleteExercise("deleted", {.this_time = true}));
  EXPECT_EQ(ReadFile(work.Exercise("changed")), "new\n");
  EXPECT_EQ(work.Entries(), (Names{"changed", "new"}));
  EXPECT_TRUE(fs::is_regular_file(Trash()));
  fs::remove(Trash());
}

// A folder on a drive without any trash: once the user has agreed for that
// folder, its old texts go without a question; another folder on the same
// drive is still asked about.
TEST(TrashlessDriveTest, AgreedFolderLosesOldTextsWithoutAskingAgain) {
  testing::TrashlessDir drive;
  if (drive.path().empty()) GTEST_SKIP() << "no tmpfs at /dev/shm";
  for (const char* folder : {"agreed/ruvocode", "other/ruvocode"}) {
    fs::create_directories(drive.path() / folder);
    WriteFile(drive.path() / folder / "a", "old\n");
    WriteFile(drive.path() / folder / "b", "old\n");
  }
  TrashlessFolders agreed;
  const LossConsent consent{.trashless_folders = &agreed};
  {
    ScopedCurrentDir current(drive.path() / "agreed");
    std::string reason;
    try {
      DeleteExercise("a", consent);
    } catch (const TrashRefusedError& refused) {
      EXPECT_TRUE(refused.Refusal().drive_has_no_trash);
      reason = refused.Refusal().reason;
      agreed.Add(refused.Folder());
    }
    EXPECT_EQ(reason, "这个磁盘上没有回收站");
    EXPECT_TRUE(DeleteExercise("a", consent));
    SaveExercise("b", Lines({"new"}), consent);
    EXPECT_EQ(ReadFile(drive.path() / "agreed/ruvocode/b"), "new\n");
  }
  ScopedCurrentDir current(drive.path() / "other");
  EXPECT_EQ(Refused([&] { SaveExercise("b", Lines({"new"}), consent); }), "这个磁盘上没有回收站");
  EXPECT_EQ(Refused([&] { DeleteExercise("a", consent); }), "这个磁盘上没有回收站");
  EXPECT_EQ(ReadFile(drive.path() / "other/ruvocode/a"), "old\n");
  EXPECT_EQ(ReadFile(drive.path() / "other/ruvocode/b"), "old\n");
}

// A folder that a class shares: the members' group may write it, and every
// exercise in it. Numeric ids that no account needs.
constexpr uid_t kTeacher = 4201;
constexpr uid_t kPupil = 4202;
constexpr gid_t kClass = 4300;
constexpr gid_t kPupilsOwnGroup = 4301;

std::string SaveAs(uid_t uid, gid_t gid, const std::string& title, const TextLines& lines) {
  return OutcomeInChild([&] {
    if (!SwitchIdentity(uid, gid, {kClass})) return std::string("could not switch identity");
    // These accounts share root's scratch home, whose trash they may not
    // use; a refusing trash is the business of the tests above.
    return SaveOutcome(title, lines, {.this_time = true});
  });
}

TEST(SharedFolderTest, SaveKeepsTheGroupAndModeOrRefusesAsAnInPlaceWriteWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "taking on other ids needs root, as CI has";
  struct Case {
    mode_t folder_mode;
    mode_t file_mode;
    bool saved;
  };
  for (const Case& row : {Case{0775, 0664, true}, Case{02775, 0664, true}, Case{02775, 0660, true},
                          Case{0775, 0644, false}, Case{02775, 0444, false}}) {
    SCOPED_TRACE(::testing::Message() << std::oct << row.folder_mode << " " << row.file_mode);
    Workspace work;
    const std::string exercise = work.Exercise("猜数字");
    ::chmod(work.dir.path().c_str(), 0755);
    ASSERT_EQ(::chown(work.Exercise(".").c_str(), 0, kClass), 0);
    ::chmod(work.Exercise(".").c_str(), row.folder_mode);
    WriteFile(exercise, "old\n");
    ASSERT_EQ(::chown(exercise.c_str(), kTeacher, kClass), 0);
    ::chmod(exercise.c_str(), row.file_mode);

    EXPECT_EQ(SaveAs(kPupil, kPupilsOwnGroup, "猜数字", Lines({"pupil"})),
              row.saved ? "saved" : CreateError("猜数字"));
    struct stat status {};
    ASSERT_EQ(::stat(exercise.c_str(), &status), 0);
    EXPECT_EQ(status.st_gid, kClass);
    EXPECT_EQ(status.st_mode & 07777, row.file_mode);
    EXPECT_EQ(ReadFile(exercise), row.saved ? "pupil\n" : "old\n");
    if (row.saved) {
      // The teacher, no longer its owner, still writes it through the group.
      EXPECT_EQ(SaveAs(kTeacher, kTeacher, "猜数字", Lines({"teacher"})), "saved");
      EXPECT_EQ(ReadFile(exercise), "teacher\n");
    }
    EXPECT_EQ(work.Entries(), Names{"猜数字"});
  }
}

}  // namespace
}  // namespace tavuno
