#include "library/trash.h"

#include <gio/gio.h>

namespace tavuno {
namespace {

TrashRefusal RefusalFor(const GError& error) {
  if (error.domain == G_IO_ERROR) {
    switch (error.code) {
      case G_IO_ERROR_NOT_SUPPORTED:
        return {"这个磁盘上没有回收站", true};
      case G_IO_ERROR_NO_SPACE:
        return {"磁盘已满", false};
      default:
        break;
    }
  }
  // GLib names the folder or file it could not use, which is what a teacher
  // needs to repair a broken trash.
  return {error.message, false};
}

}  // namespace

std::optional<TrashRefusal> MoveToTrash(const std::string& path) {
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autoptr(GError) error = nullptr;
  if (g_file_trash(file, nullptr, &error)) return std::nullopt;
  if (!error) return TrashRefusal{"未知原因", false};
  return RefusalFor(*error);
}

}  // namespace tavuno
