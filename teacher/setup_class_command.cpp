/*
 * Carries out --setup-class: reads the options, insists on one folder, makes its path absolute and
 * prints the lines that SetUpClassFolder returns.
 */
#include "teacher/setup_class_command.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "base/errors.h"
#include "classroom/setup_class.h"
#include "teacher/command_options.h"
#include "teacher/command_usage.h"
#include "teacher/refused_command.h"

namespace tavuno {
namespace {

constexpr char kSetupUsage[] = "用法：tavuno --setup-class 班级文件夹 [--group 教师用户组]";

}  // namespace

int RunSetUpClassCommand(const std::vector<std::string>& arguments) {
  std::optional<std::string> group;
  CommandOptions options;
  options.AddValue("group", group);
  const ParsedOptions parsed = options.Parse(arguments);
  if (!parsed.refusal.empty()) return RefuseCommand(parsed.refusal, kSetupUsage);
  if (parsed.help) {
    std::cout << kCommandUsage;
    return 0;
  }
  // A folder name with an unquoted space arrives as two words and is turned away here, before
  // anything is created.
  if (parsed.words.size() != 1) return RefuseCommand("", kSetupUsage);
  try {
    // A teacher may well type a folder relative to where they are.
    const std::string absolute =
        std::filesystem::absolute(parsed.words.front()).lexically_normal().string();
    // The lines are printed after SetUpClassFolder has returned, so a failure shows its error
    // without a partial list before it.
    for (const std::string& line : SetUpClassFolder(absolute, group)) std::cout << line << '\n';
  } catch (const AppError& error) {
    std::cerr << "班级文件夹没有设置好：" << error.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tavuno
