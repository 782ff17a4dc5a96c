#pragma once

#include <optional>
#include <string>

namespace tavuno {

// Why `title` cannot name an exercise, as a short sentence for the pupil, or
// nothing when it can. A title must name a file directly inside the exercise
// folder: the empty title, "." and ".." name the folder or its parent, and a
// "/" would reach into another folder; a save's temporary files are no
// exercises, so their names are taken. Anything else is a good title,
// spaces, Chinese and a leading "." included.
std::optional<std::string> ExerciseTitleProblem(const std::string& title);

}  // namespace tavuno
