/*
 * Runs SetUpClassFolder on temporary folders and compares the modes on disk and the Chinese
 * messages with exact values. One test creates a folder, spoils its modes and runs the set-up
 * again, since it must be repeatable; others cover a teachers' group and the paths it refuses. The
 * last one acts as two unprivileged users to show that the modes really keep pupils apart, and is
 * skipped without root.
 */
#include "classroom/setup_class.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  // The mask drops the file type and keeps the setuid, setgid and sticky bits with the
  // permissions: a directory's 040755 becomes 0755.
  return status.st_mode & 07777;
}

TEST(SetUpClassFolderTest, CreatesThenRepairsThenLeavesAlone) {
  testing::TempDir dir;
  const std::string folder = dir / "学校/七年级 二班";
  std::vector<std::string> said = SetUpClassFolder(folder, std::nullopt);
  // The parent folder is missing too, but it is created without a message of its own, so there are
  // three lines and not four.
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[0], "已创建班级文件夹 " + folder + "（权限 0755）");
  EXPECT_EQ(said[1], "已创建习题文件夹 " + folder + "/exercises（权限 0755）");
  EXPECT_EQ(said[2], "已创建学习记录文件夹 " + folder + "/progress（权限 1733）");
  EXPECT_EQ(ModeOf(folder), 0755u);
  EXPECT_EQ(ModeOf(folder + "/exercises"), 0755u);
  EXPECT_EQ(ModeOf(folder + "/progress"), 01733u);

  // What a careless chmod -R leaves behind.
  ::chmod(folder.c_str(), 0777);
  ::chmod((folder + "/exercises").c_str(), 0777);
  ::chmod((folder + "/progress").c_str(), 0755);
  // The trailing slash must not reach the messages, which are compared with paths that have a
  // single slash.
  said = SetUpClassFolder(folder + "/", std::nullopt);
  EXPECT_EQ(said[0], "班级文件夹 " + folder + "，权限已从 0777 改为 0755");
  EXPECT_EQ(said[1], "习题文件夹 " + folder + "/exercises，权限已从 0777 改为 0755");
  EXPECT_EQ(said[2], "学习记录文件夹 " + folder + "/progress，权限已从 0755 改为 1733");
  EXPECT_EQ(ModeOf(folder), 0755u);
  EXPECT_EQ(ModeOf(folder + "/progress"), 01733u);

  said = SetUpClassFolder(folder, std::nullopt);
  EXPECT_EQ(said[2], "学习记录文件夹 " + folder + "/progress 已经设置好了（权限 1733）");
  // A class folder its owner keeps closed to some is left so, as long as
  // pupils can pass.
  ::chmod(folder.c_str(), 0701);
  said = SetUpClassFolder(folder, std::nullopt);
  // 0701 lacks only the group's search bit, so 0010 is added and nothing else is opened: the group
  // still cannot list the folder.
  EXPECT_EQ(ModeOf(folder), 0711u);
}

TEST(SetUpClassFolderTest, TeachersGroup) {
  testing::TempDir dir;
  const std::string folder = dir / "class";
  // A process may give its files to a group it belongs to, so using its own group lets this test
  // run without root.
  const struct group* own = ::getgrgid(::getgid());
  ASSERT_NE(own, nullptr);
  SetUpClassFolder(folder, std::string(own->gr_name));
  EXPECT_EQ(ModeOf(folder + "/exercises"), 02775u);
  // 03753 is setgid and sticky (3000) plus 0753: the owner may do everything, the group may list
  // and read, and others may add files but not list them.
  EXPECT_EQ(ModeOf(folder + "/progress"), 03753u);
  struct stat status {};
  ASSERT_EQ(::stat((folder + "/progress").c_str(), &status), 0);
  EXPECT_EQ(status.st_gid, ::getgid());
}

TEST(SetUpClassFolderTest, Refusals) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "file in the way");
  testing::WriteFile(dir / "file in the way/progress", "");
  std::filesystem::create_directories(dir / "shared");
  ::chmod((dir / "shared").c_str(), 01777);
  std::filesystem::create_directories(dir / "linked");
  // The link's target does not exist, so a set-up that followed the link could create it; the last
  // check of this test shows that it did not.
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "linked/progress");
  const struct {
    std::string folder;
    std::optional<std::string> group;
    std::string message;
  } rows[] = {
      {"class", std::nullopt, "班级文件夹必须是绝对路径（以 / 开头）：class"},
      {dir / "a", "no-such-group-here", "找不到用户组 no-such-group-here。"},
      {dir / "file in the way", std::nullopt,
       dir / "file in the way/progress 已经存在，但不是文件夹。"},
      {dir / "linked", std::nullopt, dir / "linked/progress 已经存在，但不是文件夹。"},
      {dir / "shared", std::nullopt,
       dir / "shared 是大家共用的文件夹（有粘滞位），请在里面新建一个文件夹作为班级文件夹。"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folder);
    try {
      SetUpClassFolder(row.folder, row.group);
      // Reached only when nothing was thrown. The loop then goes on, so one row accepted by
      // mistake does not hide the others.
      ADD_FAILURE() << "not refused";
    } catch (const AppError& error) {
      EXPECT_EQ(error.what(), row.message);
    }
  }
  EXPECT_EQ(ModeOf(dir / "shared"), 01777u);
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

// Two pupils with accounts of their own and the modes the set-up gives: each
// makes their file as the hand-in does, and neither can list, read, replace
// or remove the other's.
TEST(SetUpClassFolderTest, PupilsCannotTouchEachOthersRecords) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two pupils";
  testing::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string folder = dir / "class";
  SetUpClassFolder(folder, std::nullopt);
  const std::string progress = folder + "/progress";
  // The command is placed between single quotes, so it must not contain any itself. A false result
  // means any failure, including setpriv not starting; the two ASSERT_TRUE calls below show first
  // that switching users works, which lets the later false results stand for refusals.
  const auto as_pupil = [](int uid, const std::string& command) {
    const std::string line = "setpriv --reuid=" + std::to_string(uid) +
                             " --regid=" + std::to_string(uid) + " --clear-groups sh -c '" +
                             command + "' 2>/dev/null";
    return std::system(line.c_str()) == 0;
  };
  // With umask 077 the shell creates the file as 0666 & ~077 = 0600, for its owner alone.
  ASSERT_TRUE(as_pupil(61001, "umask 077 && echo a > " + progress + "/a.sqlite3"));
  ASSERT_TRUE(as_pupil(61002, "umask 077 && echo b > " + progress + "/b.sqlite3"));
  EXPECT_TRUE(as_pupil(61001, "echo again > " + progress + "/a.sqlite3"));
  EXPECT_FALSE(as_pupil(61002, "ls " + progress));
  EXPECT_FALSE(as_pupil(61002, "cat " + progress + "/a.sqlite3"));
  EXPECT_FALSE(as_pupil(61002, "echo x > " + progress + "/a.sqlite3"));
  EXPECT_FALSE(as_pupil(61002, "rm -f " + progress + "/a.sqlite3"));
  // Creating the new file is allowed, as others may write to the folder; it is the move over a
  // file of another owner that the sticky bit stops.
  EXPECT_FALSE(as_pupil(61002, "echo x > " + progress + "/new && mv -f " + progress + "/new " +
                                   progress + "/a.sqlite3"));
  EXPECT_FALSE(as_pupil(61002, "echo x > " + folder + "/exercises/mine.py"));
  // Renaming progress needs write permission on the class folder, which 0755 gives to its owner
  // only.
  EXPECT_FALSE(as_pupil(61002, "mv " + progress + " " + folder + "/gone"));
  // The text is from the first pupil's second write, so none of the other pupil's attempts changed
  // it.
  EXPECT_EQ(testing::ReadFile(progress + "/a.sqlite3"), "again\n");
}

}  // namespace
}  // namespace tavuno
