#include "check/memory_cgroup.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/text_lines.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;

bool HasWord(const std::string& text, std::string_view word) {
  std::istringstream words(text);
  std::string each;
  while (words >> each) {
    if (each == word) return true;
  }
  return false;
}

// What a cgroup file takes: written in one piece, read back by the kernel.
bool WriteSetting(const fs::path& path, const std::string& value) {
  std::ofstream file(path);
  file << value;
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

std::optional<std::string> MemoryCgroupParent(std::string_view own_cgroups,
                                              const std::string& root) {
  // The unified hierarchy's line is "0::/path"; the others name
  // controllers of the older one.
  std::string own;
  bool found = false;
  std::istringstream lines{std::string(own_cgroups)};
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("0::/")) {
      own = line.substr(3);
      found = true;
    }
  }
  if (!found) return std::nullopt;
  // The root group may hold processes beside groups of its own; any other
  // group that holds processes may not give its children controllers.
  const fs::path own_path = fs::path(own).lexically_normal();
  const fs::path relative = own_path == "/" ? own_path : own_path.parent_path();
  const fs::path parent =
      relative == "/" ? fs::path(root) : fs::path(root) / relative.relative_path();
  std::error_code ignored;
  if (!fs::is_directory(parent, ignored)) return std::nullopt;
  std::string controllers;
  if (!ReadWholeFile((parent / "cgroup.subtree_control").string(), controllers) ||
      !HasWord(controllers, "memory"))
    return std::nullopt;
  // Moving a process between two groups takes the right to write the
  // processes of the group above both.
  if (access(parent.c_str(), W_OK) != 0 || access((parent / "cgroup.procs").c_str(), W_OK) != 0)
    return std::nullopt;
  return parent.string();
}

MemoryCgroup::MemoryCgroup(const std::string& parent, long long limit) {
  static std::atomic<int> made{0};
  const fs::path folder = fs::path(parent) / ("tavuno-check-" + std::to_string(getpid()) + "-" +
                                              std::to_string(made++));
  std::error_code error;
  if (!fs::create_directory(folder, error)) return;
  folder_ = folder.string();
  if (!WriteSetting(folder / "memory.max", std::to_string(limit))) return;
  // Swap would only move the same memory onto the disk.
  WriteSetting(folder / "memory.swap.max", "0");
  procs_file_ = (folder / "cgroup.procs").string();
}

MemoryCgroup::~MemoryCgroup() {
  if (folder_.empty()) return;
  const fs::path folder = folder_;
  // A group is removed only once empty; its processes die shortly after
  // the kill.
  WriteSetting(folder / "cgroup.kill", "1");
  for (int attempt = 0; attempt < 50 && rmdir(folder.c_str()) != 0 && errno == EBUSY; ++attempt)
    usleep(2'000);
}

}  // namespace tavuno
