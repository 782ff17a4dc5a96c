#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/text_lines.h"

namespace tavuno {

// The working file the Python editor opens, in the current directory.
inline constexpr std::string_view kWorkingFileName = "Tavuno.py";

// The bash command line that starts the chosen Python editor on the working
// file. Only the exact texts "thonny" and "idle" pick those editors; any
// other text picks pyzo. The choice itself never enters the command line.
std::string EditorCommandLine(std::string_view choice);

// Saves `lines` to the working file, then starts the chosen editor on it and
// waits until it ends. Throws the create error naming the working file when
// it cannot be written, and then starts nothing. An editor that is missing or
// fails is not reported. The editor runs the pupil's programs, which can read
// its environment, so the withheld variables stay out of it.
void LaunchEditor(const TextLines& lines, std::string_view choice,
                  const std::vector<std::string>& withheld_variables = {});

}  // namespace tavuno
