/*
 * Builds the environment for started programs and finds the file to start. ChildEnvironment
 * filters the inherited entries, adds the PATH from CleanSearchPath unless the caller gives one,
 * and appends what ExtraEnvironmentOnly lets through. FindProgram searches this process's own
 * cleaned PATH, not one given among the extra entries.
 */
#include "process/child_environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace tavuno {
namespace {

constexpr char kDefaultSearchPath[] = "/usr/local/bin:/usr/bin:/bin";

bool IsExecutableFile(const std::string& path) {
  struct stat status {};
  // Folders can pass the X_OK check too, so the file type is tested first.
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Without a "=", find gives npos and the whole entry counts as the name.
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& withheld,
                                          const std::vector<std::string>& extra) {
  auto left_out = [&](std::string_view name) {
    return name == kApiKeyVariable || std::ranges::find(withheld, name) != withheld.end();
  };
  // Only entries with "=" count: an extra "LANG" is dropped later, so it must not push out the
  // inherited LANG.
  auto given_explicitly = [&](std::string_view name) {
    return std::ranges::any_of(extra, [&](const std::string& entry) {
      return entry.find('=') != std::string::npos && NameOf(entry) == name;
    });
  };
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view name = NameOf(*entry);
    // The inherited PATH is never copied as it stands; the line after the loop adds the cleaned
    // one.
    if (name == "PATH" || left_out(name) || given_explicitly(name)) continue;
    entries.emplace_back(*entry);
  }
  if (!given_explicitly("PATH")) entries.push_back("PATH=" + CleanSearchPath());
  for (std::string& entry : ExtraEnvironmentOnly(extra)) entries.push_back(std::move(entry));
  return entries;
}

std::vector<std::string> ExtraEnvironmentOnly(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (const std::string& entry : extra) {
    if (entry.find('=') == std::string::npos || NameOf(entry) == kApiKeyVariable) continue;
    entries.push_back(entry);
  }
  return entries;
}

std::string CleanSearchPath() {
  const char* path = std::getenv("PATH");
  if (!path) return kDefaultSearchPath;
  std::string cleaned;
  std::string_view rest = path;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    // An empty entry would mean the current folder. For example, "/usr/bin::.:/bin" becomes
    // "/usr/bin:/bin".
    if (dir.starts_with('/')) {
      if (!cleaned.empty()) cleaned += ':';
      cleaned += dir;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  // Empty when PATH holds no absolute folder; FindProgram then skips its loop and finds no bare
  // name.
  return cleaned;
}

std::string FindProgram(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) {
    return IsExecutableFile(program) ? program : std::string();
  }
  const std::string search_path = CleanSearchPath();
  std::string_view dirs = search_path;
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    std::string candidate = std::string(dirs.substr(0, colon)) + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace tavuno
