#include "library/exercise_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <memory>

namespace tavuno {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// A plain file or a device is listed as the folder says; only links and
// entries of unknown type need their status, read through the link. Saving a
// stat per plain file matters in a folder of thousands of exercises.
bool IsListedEntry(int folder_fd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR:
      return false;
    case DT_LNK:
    case DT_UNKNOWN:
      break;
    default:
      return true;
  }
  struct stat status;
  if (::fstatat(folder_fd, entry.d_name, &status, 0) != 0) return false;
  return !S_ISDIR(status.st_mode);
}

}  // namespace

std::vector<std::string> ListExerciseNames(const std::string& search_path) {
  std::size_t last_slash = search_path.rfind('/');
  std::string folder = last_slash == std::string::npos ? "" : search_path.substr(0, last_slash + 1);
  std::string pattern = search_path.substr(folder.size());
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
  std::vector<std::string> names;
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Without FNM_PERIOD a leading "." is matched by "*" like any other byte.
    if (::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
    if (IsListedEntry(::dirfd(dir.get()), *entry)) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace tavuno
