#include "teacher/class_commands.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "classroom/class_config.h"
#include "classroom/hand_in_command.h"
#include "teacher/class_report_command.h"
#include "teacher/command_options.h"
#include "teacher/command_usage.h"
#include "teacher/refused_command.h"
#include "teacher/setup_class_command.h"

namespace tavuno {
namespace {

constexpr char kClassFolderUsage[] = "用法：tavuno --class-folder";

int RunClassFolderCommand(const std::vector<std::string>& arguments) {
  const ParsedOptions parsed = CommandOptions().Parse(arguments);
  if (!parsed.refusal.empty()) return RefuseCommand(parsed.refusal, kClassFolderUsage);
  if (parsed.help) {
    std::cout << kCommandUsage;
    return 0;
  }
  if (!parsed.words.empty()) return RefuseCommand("", kClassFolderUsage);
  // The launcher reads this line; no class folder: nothing.
  if (const auto config = ReadClassConfig()) std::cout << config->folder << '\n';
  return 0;
}

int PrintUsage(const std::vector<std::string>&) {
  std::cout << kCommandUsage;
  return 0;
}

// The first argument names the command; what follows is its own. The
// hand-in and the read-back are the window's, started with arguments it made
// itself (HandInArguments), and keep their fixed order.
struct Command {
  std::string_view name;
  int (*run)(const std::vector<std::string>& arguments);
};
constexpr Command kCommands[] = {
    {"--help", PrintUsage},
    {"-h", PrintUsage},
    {"--class-folder", RunClassFolderCommand},
    {"--setup-class", RunSetUpClassCommand},
    {"--class-report", RunClassReportCommand},
    {kHandInOption, RunHandInCommand},
    {kReadBackOption, RunReadBackCommand},
};

}  // namespace

std::optional<int> RunClassCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  for (const Command& command : kCommands) {
    if (command.name == argv[1]) return command.run(arguments);
  }
  return std::nullopt;
}

}  // namespace tavuno
