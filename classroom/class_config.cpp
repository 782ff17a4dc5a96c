#include "classroom/class_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "base/account_config.h"
#include "base/line_breaks.h"
#include "base/line_trim.h"
#include "base/text_lines.h"

namespace tavuno {
namespace {

constexpr std::string_view kFolderEntry = "ClassFolder=";
constexpr std::string_view kSharedAccountEntry = "SharedAccount=";

// What one class.conf says; a setting it does not give stays empty.
struct FileSettings {
  std::optional<std::string> folder;
  std::optional<bool> shared_account;
};

// "/srv/class//" and "/srv/class" name the same folder; the launcher and the
// hand-in build paths by appending "/exercises" and the like.
std::optional<std::string> UsableFolder(std::string_view value) {
  value = TrimLine(value);
  if (value.empty() || value.front() != '/') return std::nullopt;
  while (value.size() > 1 && value.back() == '/') value.remove_suffix(1);
  return std::string(value);
}

std::optional<bool> YesOrNo(std::string_view value) {
  value = TrimLine(value);
  if (value == "yes" || value == "true" || value == "1") return true;
  if (value == "no" || value == "false" || value == "0") return false;
  return std::nullopt;
}

bool MayBeTrusted(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) return false;
  if (status.st_uid != ::geteuid() && status.st_uid != 0) return false;
  return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

FileSettings ReadSettingsFile(const std::string& path) {
  FileSettings settings;
  if (path.empty()) return settings;
  // A FIFO under this name must not hold the start; only a regular file is
  // read after the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return settings;
  // Checked on the open file, so the file read is the file checked.
  struct stat status {};
  std::string contents;
  const bool usable = ::fstat(fd, &status) == 0 && MayBeTrusted(status) && ReadAll(fd, contents);
  ::close(fd);
  if (!usable) return settings;
  for (const std::string& line : SplitFileText(contents)) {
    std::string_view entry = TrimLine(line);
    if (entry.starts_with(kFolderEntry)) {
      if (auto folder = UsableFolder(entry.substr(kFolderEntry.size()))) settings.folder = folder;
    } else if (entry.starts_with(kSharedAccountEntry)) {
      if (auto shared = YesOrNo(entry.substr(kSharedAccountEntry.size()))) {
        settings.shared_account = shared;
      }
    }
  }
  return settings;
}

}  // namespace

std::string AccountClassConfigPath() { return AccountConfigFile("class.conf"); }

std::optional<ClassConfig> ReadClassConfig(const ClassConfigSources& sources) {
  const FileSettings account = ReadSettingsFile(sources.account_file);
  const FileSettings system = ReadSettingsFile(sources.system_file);
  std::optional<std::string> folder;
  if (sources.environment_folder) folder = UsableFolder(*sources.environment_folder);
  if (!folder) folder = account.folder ? account.folder : system.folder;
  if (!folder) return std::nullopt;
  const std::optional<bool> shared =
      account.shared_account ? account.shared_account : system.shared_account;
  return ClassConfig{std::move(*folder), shared.value_or(false)};
}

std::optional<ClassConfig> ReadClassConfig() {
  ClassConfigSources sources;
  if (const char* value = std::getenv("TAVUNO_CLASS_FOLDER"); value && *value) {
    sources.environment_folder = value;
  }
  sources.account_file = AccountClassConfigPath();
  return ReadClassConfig(sources);
}

}  // namespace tavuno
