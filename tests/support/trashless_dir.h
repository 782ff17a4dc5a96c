#pragma once

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavuno::testing {

// A fresh directory on a drive without any trash: GLib keeps no trash on a
// tmpfs. Empty `path()` where the machine has no tmpfs at /dev/shm; the
// test should then skip.
class TrashlessDir {
 public:
  TrashlessDir() {
    struct statfs file_system;
    if (::statfs("/dev/shm", &file_system) != 0 || file_system.f_type != TMPFS_MAGIC) return;
    std::string pattern = "/dev/shm/tavuno-test-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TrashlessDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TrashlessDir(const TrashlessDir&) = delete;
  TrashlessDir& operator=(const TrashlessDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tavuno::testing
