#include "classroom/setup_class.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/errors.h"

namespace tavuno {
namespace {

// The teacher (and with a group, the teachers) write; pupils read.
constexpr mode_t kExercisesMode = 0755;
constexpr mode_t kExercisesGroupMode = S_ISGID | 0775;
// Pupils (others) may create and write their own file but not list the
// folder; the sticky bit keeps them from renaming or removing another's.
constexpr mode_t kProgressMode = S_ISVTX | 0733;
// With a teachers' group the group lists and reads too, and the
// set-group-ID bit gives every pupil's file that group.
constexpr mode_t kProgressGroupMode = S_ISGID | S_ISVTX | 0753;
constexpr mode_t kModeBits = 07777;

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & kModeBits));
  return text;
}

AppError SystemError(const std::string& what, const std::string& path) {
  return AppError(what + " " + path + "：" + std::strerror(errno));
}

// Makes `path` a folder, returning whether it had to be created. The class
// folder itself may be a link (to a mounted share, say); the folders inside
// may not, since a link could point the pupils' records anywhere.
bool EnsureFolder(const std::string& path, struct stat& status, bool follow_link = false) {
  const auto look = [&] {
    return follow_link ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
  };
  if (look() != 0) {
    if (errno != ENOENT) throw SystemError("无法访问", path);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    if (::mkdir(path.c_str(), 0700) != 0) throw SystemError("无法创建文件夹", path);
    if (look() != 0) throw SystemError("无法访问", path);
    return true;
  }
  if (!S_ISDIR(status.st_mode)) throw AppError(path + " 已经存在，但不是文件夹。");
  return false;
}

// Puts `path` to `mode` and `group`, and says what changed.
std::string Settle(const std::string& path, const char* role, mode_t mode,
                   std::optional<gid_t> group) {
  struct stat status {};
  const bool created = EnsureFolder(path, status);
  std::string changes;
  if (group && status.st_gid != *group) {
    if (::chown(path.c_str(), static_cast<uid_t>(-1), *group) != 0)
      throw SystemError("无法改变用户组：", path);
    if (!created) changes += "，用户组已改正";
  }
  // After chown, which may clear the set-group-ID bit.
  if (created || (status.st_mode & kModeBits) != mode || group) {
    if (::chmod(path.c_str(), mode) != 0) throw SystemError("无法设置权限：", path);
  }
  if (!created && (status.st_mode & kModeBits) != mode) {
    changes += "，权限已从 " + Octal(status.st_mode) + " 改为 " + Octal(mode);
  }
  if (created) return "已创建" + std::string(role) + " " + path + "（权限 " + Octal(mode) + "）";
  if (changes.empty())
    return std::string(role) + " " + path + " 已经设置好了（权限 " + Octal(mode) + "）";
  return std::string(role) + " " + path + changes;
}

// The class folder may keep the bits it has, except that only its owner may
// change it (or pupils could swap progress/ for a folder of their own) and
// everyone must be able to pass through it.
std::string SettleClassFolder(const std::string& path) {
  struct stat status {};
  if (EnsureFolder(path, status, true)) {
    if (::chmod(path.c_str(), 0755) != 0) throw SystemError("无法设置权限：", path);
    return "已创建班级文件夹 " + path + "（权限 0755）";
  }
  // A folder that everyone shares, as /tmp, is no class folder; its modes
  // are not ours to change.
  if (status.st_mode & S_ISVTX) {
    throw AppError(path +
                   " 是大家共用的文件夹（有粘滞位），请在里面新建一个文件夹作为班级文件夹。");
  }
  const mode_t mode = ((status.st_mode & kModeBits) & ~mode_t{S_IWGRP | S_IWOTH}) | 0711;
  if (mode == (status.st_mode & kModeBits)) {
    return "班级文件夹 " + path + " 已经设置好了（权限 " + Octal(mode) + "）";
  }
  if (::chmod(path.c_str(), mode) != 0) throw SystemError("无法设置权限：", path);
  return "班级文件夹 " + path + "，权限已从 " + Octal(status.st_mode) + " 改为 " + Octal(mode);
}

}  // namespace

std::vector<std::string> SetUpClassFolder(const std::string& folder,
                                          const std::optional<std::string>& teachers_group) {
  if (folder.empty() || folder.front() != '/') {
    throw AppError("班级文件夹必须是绝对路径（以 / 开头）：" + folder);
  }
  std::optional<gid_t> group;
  if (teachers_group) {
    const struct group* entry = ::getgrnam(teachers_group->c_str());
    if (!entry) throw AppError("找不到用户组 " + *teachers_group + "。");
    group = entry->gr_gid;
  }
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return {
      SettleClassFolder(root),
      Settle(root + "/exercises", "习题文件夹", group ? kExercisesGroupMode : kExercisesMode,
             group),
      Settle(root + "/progress", "学习记录文件夹", group ? kProgressGroupMode : kProgressMode,
             group),
  };
}

}  // namespace tavuno
