#include "window/class_commands.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "classroom/class_config.h"
#include "classroom/setup_class.h"

namespace tavuno {
namespace {

constexpr char kSetupUsage[] = "用法：tavuno --setup-class 班级文件夹 [--group 教师用户组]";

int PrintClassFolder() {
  // The launcher reads this line; no class folder: nothing.
  if (const auto config = ReadClassConfig()) std::cout << config->folder << '\n';
  return 0;
}

int SetUpClass(const std::vector<std::string>& arguments) {
  std::optional<std::string> folder;
  std::optional<std::string> group;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--group" && i + 1 < arguments.size()) {
      group = arguments[++i];
    } else if (!folder && !arguments[i].starts_with("--")) {
      folder = arguments[i];
    } else {
      std::cerr << kSetupUsage << '\n';
      return 2;
    }
  }
  if (!folder) {
    std::cerr << kSetupUsage << '\n';
    return 2;
  }
  try {
    // A teacher may well type a folder relative to where they are.
    const std::string absolute = std::filesystem::absolute(*folder).lexically_normal().string();
    for (const std::string& line : SetUpClassFolder(absolute, group)) std::cout << line << '\n';
  } catch (const AppError& error) {
    std::cerr << "班级文件夹没有设置好：" << error.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

std::optional<int> RunClassCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view command = argv[1];
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  if (command == "--class-folder") return PrintClassFolder();
  if (command == "--setup-class") return SetUpClass(arguments);
  return std::nullopt;
}

}  // namespace tavuno
