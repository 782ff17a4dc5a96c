#pragma once

#include <string>

namespace tavuno {

// The exercise folder is found in two places: the list comes from the one
// beside the program, while loading, saving and deleting use the one below
// the current directory. Both are the same when the program is started from
// its own folder.

// The search path the list is read from: `program_folder` (ends in "/", or
// is empty) followed by "./ruvocode/*".
std::string ExerciseListSearchPath(const std::string& program_folder);

// Where a listed exercise is loaded from: the current directory at the time
// of the call, then "/ruvocode/", then `name`.
std::string ExerciseLoadPath(const std::string& name);

// Where an exercise is saved and deleted: "./ruvocode/" followed by `title`.
std::string ExerciseStorePath(const std::string& title);

}  // namespace tavuno
