#include "run/editor_launch.h"

#include "app/run_command.h"

namespace tavuno {

std::string EditorCommandLine(std::string_view choice) {
  if (choice == "thonny") return "bash -c \"thonny Tavuno.py\" ";
  if (choice == "idle") return "bash -c \"idle Tavuno.py\" ";
  return "bash -c \"pyzo Tavuno.py\" ";
}

void LaunchEditor(const TextLines& lines, std::string_view choice,
                  const std::vector<std::string>& withheld_variables) {
  lines.SaveToFile(std::string(kWorkingFileName));
  // The pupil learns nothing from a missing or failing editor: the window
  // simply becomes usable again once bash has ended.
  RunOptions options;
  options.withheld_variables = withheld_variables;
  RunCommand(EditorCommandLine(choice), options);
}

}  // namespace tavuno
