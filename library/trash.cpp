#include "library/trash.h"

#include <gio/gio.h>
#include <sys/stat.h>

namespace tavuno {
namespace {

// Whether `path` lies on another file system than the home trash, so that
// only a trash at the top of that drive could take it.
bool AwayFromTheHomeTrash(const std::string& path) {
  struct stat file, home;
  if (::lstat(path.c_str(), &file) != 0) return false;
  return (::stat(g_get_user_data_dir(), &home) == 0 || ::stat(g_get_home_dir(), &home) == 0) &&
         file.st_dev != home.st_dev;
}

TrashRefusal RefusalFor(const GError& error, const std::string& path) {
  if (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
    return {"这个磁盘上没有回收站", true};
  }
  if (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_NO_SPACE)) return {"磁盘已满", false};
  // GLib names the folder or file it could not use, which is what a teacher
  // needs to repair a broken trash. On another drive it is a trash folder
  // that the drive lacks and this account may not make at its top (a shared
  // school drive, say): nothing changes that while the program runs.
  return {error.message, AwayFromTheHomeTrash(path)};
}

}  // namespace

std::optional<TrashRefusal> MoveToTrash(const std::string& path) {
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autoptr(GError) error = nullptr;
  if (g_file_trash(file, nullptr, &error)) return std::nullopt;
  if (!error) return TrashRefusal{"未知原因", false};
  return RefusalFor(*error, path);
}

}  // namespace tavuno
