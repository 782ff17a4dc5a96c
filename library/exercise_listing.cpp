#include "library/exercise_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "library/replace_file.h"

namespace tavuno {
namespace {

// A save takes a moment; a temporary file this old is left from a save that
// was cut short and will never be renamed into place.
constexpr std::chrono::seconds kAbandonedAfter = std::chrono::hours(1);

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Only regular files are exercises: a FIFO or a device would block a click
// or be read without end. A plain file is listed as the folder says; only
// links and entries of unknown type need their status, read through the
// link. Saving a stat per plain file matters in a folder of thousands of
// exercises.
bool IsListedEntry(int folder_fd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return true;
    case DT_LNK:
    case DT_UNKNOWN:
      break;
    default:
      return false;
  }
  struct stat status;
  return ::fstatat(folder_fd, entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

bool IsTemporaryFile(const std::string& name) { return name.starts_with(kTemporaryFilePrefix); }

void RemoveIfAbandoned(int folder_fd, const std::string& name) {
  struct stat status;
  if (::fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode)) {
    return;
  }
  const auto modified = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
  if (std::chrono::system_clock::now() - modified > kAbandonedAfter) {
    ::unlinkat(folder_fd, name.c_str(), 0);
  }
}

}  // namespace

std::vector<std::string> ListExerciseNames(const std::string& search_path) {
  std::size_t last_slash = search_path.rfind('/');
  std::string folder = last_slash == std::string::npos ? "" : search_path.substr(0, last_slash + 1);
  std::string pattern = search_path.substr(folder.size());
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
  std::vector<std::string> names;
  if (!dir) return names;
  const int folder_fd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (IsTemporaryFile(name)) {
      RemoveIfAbandoned(folder_fd, name);
      continue;
    }
    // Without FNM_PERIOD a leading "." is matched by "*" like any other byte.
    if (::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
    if (IsListedEntry(folder_fd, *entry)) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace tavuno
