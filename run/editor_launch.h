#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text_lines.h"
#include "process/run_command.h"

namespace tavuno {

// The bash command that starts the chosen Python editor on the working
// file: bash, -c and "<editor> Tavuno.py". Only the exact texts "thonny" and
// "idle" pick those editors; any other text picks pyzo. The choice itself
// never enters the command.
std::vector<std::string> EditorArgv(std::string_view choice);

// The same command written as one line, the second argument in double
// quotes, as a teacher would type it.
std::string EditorCommandLine(std::string_view choice);

// The editor that `choice` starts: "thonny", "idle" or "pyzo".
std::string ChosenEditor(std::string_view choice);

// What the pupil is told when the chosen editor is not installed.
std::string MissingEditorMessage(std::string_view choice);

struct LaunchOptions {
  // The editor runs the pupil's programs, which can read its environment, so
  // these variables stay out of it, as the AI key always does.
  std::vector<std::string> withheld_variables;
  // Where the wait can be ended from; may be null.
  WaitControl* control = nullptr;
};

// Saves `lines` to the working file, then starts the chosen editor on it and
// waits on the main loop until it ends. Throws the create error naming the
// working file when it cannot be written, and then starts nothing. Whatever
// the editor prints is dropped. True when bash reported that the editor's
// command was not found (status 127); an editor that fails in any other way
// is its own business.
bool LaunchEditor(const TextLines& lines, std::string_view choice,
                  const LaunchOptions& options = {});

}  // namespace tavuno
