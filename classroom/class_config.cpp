#include "classroom/class_config.h"

#include <cstdlib>
#include <string_view>

#include "base/account_config.h"
#include "base/line_trim.h"
#include "base/settings_file.h"

namespace tavuno {
namespace {

constexpr std::string_view kFolderEntry = "ClassFolder";
constexpr std::string_view kSharedAccountEntry = "SharedAccount";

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

FileSettings ReadClassSettingsFile(const std::string& path) {
  // Root may own the PC's file; whoever else may write it decides where the
  // pupil's record goes and which programs arrive in the exercise list.
  const SettingsFile file = ReadSettingsFile(path, {.root_may_own = true});
  FileSettings settings;
  for (const SettingsEntry& entry : file.entries) {
    if (entry.key == kFolderEntry) {
      if (auto folder = UsableFolder(entry.value)) settings.folder = folder;
    } else if (entry.key == kSharedAccountEntry) {
      if (auto shared = YesOrNo(entry.value)) settings.shared_account = shared;
    }
  }
  return settings;
}

}  // namespace

std::string AccountClassConfigPath() { return AccountConfigFile("class.conf"); }

std::optional<ClassConfig> ReadClassConfig(const ClassConfigSources& sources) {
  const FileSettings account = ReadClassSettingsFile(sources.account_file);
  const FileSettings system = ReadClassSettingsFile(sources.system_file);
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
