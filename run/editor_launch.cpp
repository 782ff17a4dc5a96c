/*
 * Builds the shell command for one of three editors and runs it on the working file. ChosenEditor
 * turns the choice into a fixed name, and both the command and the missing-editor message start
 * from that name. LaunchEditor saves the text first, then runs the command.
 */
#include "run/editor_launch.h"

#include "run/working_file.h"

namespace tavuno {
namespace {

// bash's status for a command it could not find.
constexpr int kCommandNotFound = 127;

}  // namespace

std::string ChosenEditor(std::string_view choice) {
  if (choice == "thonny") return "thonny";
  if (choice == "idle") return "idle";
  return "pyzo";
}

std::vector<std::string> EditorArgv(std::string_view choice) {
  return {"bash", "-c", ChosenEditor(choice) + " " + std::string(kWorkingFileName)};
}

std::string EditorCommandLine(std::string_view choice) {
  const std::vector<std::string> argv = EditorArgv(choice);
  return argv[0] + " " + argv[1] + " \"" + argv[2] + "\" ";
}

std::string MissingEditorMessage(std::string_view choice) {
  const std::string editor = ChosenEditor(choice);
  return "没有找到代码编辑器 " + editor + "，这台电脑上还没有安装它。请老师帮忙安装软件包 " +
         editor + "，或者在右上角的框里选择另一个编辑器。";
}

bool LaunchEditor(const TextLines& lines, std::string_view choice, const LaunchOptions& options) {
  WriteWorkingFile(lines);
  RunOptions run;
  run.withheld_variables = options.withheld_variables;
  run.capture_output = false;
  run.control = options.control;
  const CommandResult result = RunProgram(EditorArgv(choice), run);
  // A run that was cancelled is not reported as a missing editor, whatever its exit status.
  return result.exit_status == kCommandNotFound && !result.cancelled;
}

}  // namespace tavuno
