#pragma once

#include <optional>

namespace tavuno {

// The teacher's commands, which need no display and run before GTK starts:
//   tavuno --class-folder            prints the configured class folder
//   tavuno --setup-class FOLDER [--group GROUP]
//   tavuno --class-report [FOLDER] [--output FILE.html] [--open]
//   tavuno --help                    prints how to use these
// and the window's own ways to hand the record in and read it back
// (RunHandInCommand, RunReadBackCommand).
// Returns the exit status when argv asks for one of them, and nothing when
// the window is to open: every other argument is left to GTK.
std::optional<int> RunClassCommand(int argc, char** argv);

}  // namespace tavuno
