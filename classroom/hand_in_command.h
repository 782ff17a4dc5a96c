#pragma once

#include <string>
#include <vector>

namespace tavuno {

// What follows the program's name when it starts itself to hand a record
// in: the hand-in then runs in a process of its own, which a class folder
// on a server that stops answering may hold for ever without holding the
// window.
inline constexpr char kHandInOption[] = "--hand-in";

// The same for bringing back the record handed in earlier
// (ReadBackHandedIn), which would otherwise hold the pupil's record.
inline constexpr char kReadBackOption[] = "--read-back";

// The arguments for handing the record at `record_path` in to `class_folder`
// under `name`, after kHandInOption, or for reading it back from there after
// kReadBackOption.
std::vector<std::string> HandInArguments(const std::string& record_path,
                                         const std::string& class_folder, const std::string& name);

// Run what HandInArguments describe. Return the exit status: 0 when the
// copy is in place (or, reading back, none was newer), 1 with the reason on
// standard error when not, 2 for arguments they do not know.
int RunHandInCommand(const std::vector<std::string>& arguments);
int RunReadBackCommand(const std::vector<std::string>& arguments);

}  // namespace tavuno
