#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavuno {

// Creates or repairs a class folder: `folder` itself, which nobody but its
// owner may change, `folder`/exercises, which the teacher writes and the
// pupils read, and `folder`/progress, where every pupil may create a file of
// their own but may neither list the folder nor replace, remove or read
// another pupil's file. With `teachers_group`, the teachers of that group
// share the exercises and read the pupils' records (which take the folder's
// group); without it, only the folder's owner writes exercises and only root
// reads the records.
//
// Returns one line in Chinese for each folder, saying what was done to it;
// throws AppError with a Chinese message when a folder cannot be made or
// set up, or when the group does not exist.
std::vector<std::string> SetUpClassFolder(const std::string& folder,
                                          const std::optional<std::string>& teachers_group);

}  // namespace tavuno
