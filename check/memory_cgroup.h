#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavuno {

// The memory one sandbox may take from the PC, its runs and what the
// kernel keeps for them (files in memory, pipes, folders) all counted.
inline constexpr long long kSandboxMemoryBytes = 2LL << 30;

// The cgroup v2 folder, under `root` (where cgroup2 is mounted), in which
// this process may make control groups of its own with the memory
// controller, as a systemd user session offers one: the parent of the group
// this process is in (`own_cgroups` is /proc/self/cgroup), which must
// give the memory controller to its children and let this account move
// processes. None where the system offers no such place.
std::optional<std::string> MemoryCgroupParent(std::string_view own_cgroups,
                                              const std::string& root = "/sys/fs/cgroup");

// A control group of its own, made under `parent` for one sandbox, with
// `limit` bytes of memory and no swap; removed with this object, and
// whatever still runs in it with it.
class MemoryCgroup {
 public:
  MemoryCgroup(const std::string& parent, long long limit);
  ~MemoryCgroup();
  MemoryCgroup(const MemoryCgroup&) = delete;
  MemoryCgroup& operator=(const MemoryCgroup&) = delete;

  // The file a process writes to join it (ChildOptions::cgroup_procs);
  // empty when the group could not be made.
  const std::string& ProcsFile() const { return procs_file_; }

 private:
  std::string folder_;
  std::string procs_file_;
};

}  // namespace tavuno
