#include "run/working_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/errors.h"
#include "tests/support/child_outcome.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using testing::OutcomeInChild;
using testing::ReadFile;
using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::WriteFile;

struct WorkingFolder {
  TempDir dir;
  ScopedCurrentDir current{dir.path()};
  std::string WorkingFile() const { return dir / "Tavuno.py"; }
};

// A link standing in the working file's place once overwrote the exercise it
// led to. Whatever the link leads to stays as it was.
TEST(WriteWorkingFileTest, ALinkIsReplacedByAFileOfItsOwn) {
  WorkingFolder work;
  TempDir elsewhere;
  WriteFile(elsewhere / "猜数字", "the exercise\n");
  fs::create_directory(elsewhere / "folder");
  const mode_t previous_mask = ::umask(027);
  for (const fs::path& target :
       {elsewhere.path() / "猜数字", fs::relative(elsewhere.path() / "猜数字", work.dir.path()),
        elsewhere.path() / "missing", elsewhere.path() / "folder", fs::path("/dev/null"),
        fs::path("Tavuno.py")}) {
    SCOPED_TRACE(target);
    fs::create_symlink(target, work.WorkingFile());
    WriteWorkingFile(TextLines({"print(1)"}));
    EXPECT_FALSE(fs::is_symlink(work.WorkingFile()));
    EXPECT_EQ(ReadFile(work.WorkingFile()), "print(1)\n");
    EXPECT_EQ(fs::status(work.WorkingFile()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::remove(work.WorkingFile());
  }
  fs::create_hard_link(elsewhere / "猜数字", work.WorkingFile());
  WriteWorkingFile(TextLines({"print(2)"}));
  EXPECT_EQ(ReadFile(work.WorkingFile()), "print(2)\n");
  ::umask(previous_mask);
  EXPECT_EQ(ReadFile(elsewhere / "猜数字"), "the exercise\n");
  EXPECT_FALSE(fs::exists(elsewhere / "missing"));
  EXPECT_TRUE(fs::is_empty(elsewhere / "folder"));
}

// An editor that still has the file open goes on seeing the same file.
TEST(WriteWorkingFileTest, ARegularFileIsRewrittenInPlace) {
  WorkingFolder work;
  WriteFile(work.WorkingFile(), "a longer text from the run before\n");
  ::chmod(work.WorkingFile().c_str(), 0600);
  const auto inode = [&] {
    struct stat status {};
    ::stat(work.WorkingFile().c_str(), &status);
    return status.st_ino;
  };
  const ino_t before = inode();
  WriteWorkingFile(TextLines({"x"}));
  EXPECT_EQ(ReadFile(work.WorkingFile()), "x\n");
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(fs::status(work.WorkingFile()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WriteWorkingFileTest, FifoDeviceOrFolderFailsAtOnceAndStays) {
  WorkingFolder work;
  const auto outcome = [] {
    return OutcomeInChild(
        [] {
          WriteWorkingFile(TextLines({"print(1)"}));
          return "written";
        },
        5);
  };
  const std::string create_error = "threw: Unable to create file \"Tavuno.py\"";

  ASSERT_EQ(::mkfifo(work.WorkingFile().c_str(), 0600), 0);
  EXPECT_EQ(outcome(), create_error);
  EXPECT_EQ(fs::status(work.WorkingFile()).type(), fs::file_type::fifo);
  fs::remove(work.WorkingFile());

  fs::create_directory(work.WorkingFile());
  EXPECT_EQ(outcome(), create_error);
  EXPECT_TRUE(fs::is_directory(work.WorkingFile()));
  fs::remove(work.WorkingFile());

  // Making a device needs root, as CI has.
  if (::mknod(work.WorkingFile().c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    ASSERT_EQ(errno, EPERM);
    return;
  }
  EXPECT_EQ(outcome(), create_error);
  EXPECT_EQ(fs::status(work.WorkingFile()).type(), fs::file_type::character);
}

// In a shared sticky folder another pupil's Tavuno.py is theirs; it is
// neither written into nor replaced. Giving files away needs root, as CI has.
TEST(WriteWorkingFileTest, AnotherAccountsFileInASharedStickyFolderIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another account";
  constexpr uid_t kOther = 54321;
  struct Row {
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t file_owner;
    bool link;
    bool written;
  };
  const Row rows[] = {
      {01777, 0, kOther, false, false},      // /tmp and the like
      {01770, 0, kOther, false, false},      // a class's group folder
      {01777, 0, kOther, true, false},       // another's link is not removed
      {01777, kOther, kOther, false, true},  // the folder owner's own file
      {01777, 0, 0, false, true},            // our own file
      {00777, 0, kOther, false, true},       // not sticky: nobody's file is protected
      {01755, 0, kOther, false, true},       // sticky, but nobody else may write
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << std::oct << row.folder_mode << std::dec << " folder of " << row.folder_owner
                 << ", file of " << row.file_owner << (row.link ? ", a link" : ""));
    TempDir parent;
    const std::string folder = parent / "shared";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), row.folder_owner, 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), row.folder_mode), 0);
    ScopedCurrentDir current(folder);
    WriteFile(parent / "theirs", "theirs\n");
    if (row.link) {
      fs::create_symlink(parent / "theirs", "Tavuno.py");
    } else {
      WriteFile("Tavuno.py", "theirs\n");
      ::chmod("Tavuno.py", 0666);
    }
    ASSERT_EQ(::lchown("Tavuno.py", row.file_owner, 0), 0);

    const std::string outcome = OutcomeInChild([] {
      WriteWorkingFile(TextLines({"print(1)"}));
      return "written";
    });
    if (row.written) {
      EXPECT_EQ(outcome, "written");
      EXPECT_EQ(ReadFile("Tavuno.py"), "print(1)\n");
    } else {
      EXPECT_EQ(outcome, "threw: Unable to create file \"Tavuno.py\"");
      EXPECT_EQ(fs::is_symlink("Tavuno.py"), row.link);
      EXPECT_EQ(ReadFile("Tavuno.py"), "theirs\n");
    }
  }
}

}  // namespace
}  // namespace tavuno
