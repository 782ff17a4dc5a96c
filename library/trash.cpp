#include "library/trash.h"

#include <gio/gio.h>

namespace tavuno {

bool MoveToTrash(const std::string& path) {
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autoptr(GError) error = nullptr;
  return g_file_trash(file, nullptr, &error);
}

}  // namespace tavuno
