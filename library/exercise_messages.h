#pragma once

#include <string>

namespace tavuno {

// The information box after a successful save.
std::string SavedExerciseMessage(const std::string& title);

// The warning question before a delete.
std::string DeleteExerciseQuestion(const std::string& title);

}  // namespace tavuno
