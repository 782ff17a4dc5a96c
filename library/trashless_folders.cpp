/*
 * Remembers agreed folders as device and inode pairs, looked up afresh on each call.
 */
#include "library/trashless_folders.h"

#include <sys/stat.h>

#include <optional>

namespace tavuno {
namespace {

std::optional<std::pair<dev_t, ino_t>> Identity(const std::string& folder) {
  struct stat status;
  if (::stat(folder.c_str(), &status) != 0) return std::nullopt;
  return std::pair{status.st_dev, status.st_ino};
}

}  // namespace

void TrashlessFolders::Add(const std::string& folder) {
  // A folder that cannot be examined is not recorded, so Contains stays false for it.
  if (auto identity = Identity(folder)) folders_.insert(*identity);
}

bool TrashlessFolders::Contains(const std::string& folder) const {
  auto identity = Identity(folder);
  return identity && folders_.contains(*identity);
}

}  // namespace tavuno
