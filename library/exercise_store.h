#pragma once

#include <string>

#include "base/text_lines.h"

namespace tavuno {

// Stores `lines` (every line followed by LF) as the exercise `title` below
// the current directory, "./ruvocode/" + title. The new text goes to a
// temporary file in the same folder that then replaces the old file in one
// step, so a failed save leaves the old exercise whole and no stray file.
// An old text that differs goes to the desktop's trash first. The old
// file's permission bits and group are kept; a new file gets 0666 less the
// umask. When the name is a symbolic link, the file it leads to is replaced
// and the link stays. Throws CreateFileError("./ruvocode/" + title) when the
// title is not usable (see ExerciseTitleProblem), when the folder is missing
// or not writable, when the old file could not be written in place (its
// mode forbids it) or is not a plain file, and when writing fails.
void SaveExercise(const std::string& title, const TextLines& lines);

// Moves "./ruvocode/" + title to the desktop's trash, or removes it where
// its file system has no trash. True when it is gone from the folder; a
// title that is not usable, or that names a folder, removes nothing.
bool DeleteExercise(const std::string& title);

}  // namespace tavuno
