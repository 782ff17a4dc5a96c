#pragma once

#include <optional>
#include <string>

namespace tavuno {

// The class a PC or an account belongs to: the folder the teacher hands out
// from and collects into, and whether every pupil logs in as one account.
struct ClassConfig {
  // Absolute, without trailing slashes; holds exercises/ and progress/.
  std::string folder;
  // Many pupils share one account, so each start asks who is working.
  bool shared_account = false;
};

// Where a class setting may come from, strongest first.
struct ClassConfigSources {
  // TAVUNO_CLASS_FOLDER; unset or empty: none.
  std::optional<std::string> environment_folder;
  // The account's own class.conf; empty when neither XDG_CONFIG_HOME nor
  // HOME is known.
  std::string account_file;
  // The PC's class.conf, which the administrator writes.
  std::string system_file = "/etc/tavuno/class.conf";
};

// Lines "ClassFolder=/path" and "SharedAccount=yes". Each setting is taken
// from the first source that has a usable one: the environment (the folder
// only), then the account's file, then the PC's. A relative folder is
// ignored. A file that is not a regular file, that belongs to another
// account (root may own the PC's file), or that group or others may write is
// not read: whoever may change it decides where the pupil's record goes and
// which programs arrive in the exercise list. Empty when no folder is set.
std::optional<ClassConfig> ReadClassConfig(const ClassConfigSources& sources);

// The same from the real environment and files.
std::optional<ClassConfig> ReadClassConfig();

// $XDG_CONFIG_HOME/tavuno/class.conf, or ~/.config/tavuno/class.conf when
// XDG_CONFIG_HOME is not set to an absolute path; empty when neither that
// nor HOME is known.
std::string AccountClassConfigPath();

}  // namespace tavuno
