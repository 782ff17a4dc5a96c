#pragma once

#include <string>

namespace tavuno {

// The information box after a successful save.
std::string SavedExerciseMessage(const std::string& title);

// The warning question before a delete.
std::string DeleteExerciseQuestion(const std::string& title);

// Asked when the trash cannot take an exercise that a delete, or a save over
// it, would remove; `reason` says why. OK removes it for good.
std::string PermanentRemovalQuestion(const std::string& reason);

}  // namespace tavuno
