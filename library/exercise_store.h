#pragma once

#include <string>

#include "base/text_lines.h"
#include "library/loss_consent.h"

namespace tavuno {

// Stores `lines` (every line followed by LF) as the exercise `title` below
// the current directory, "./ruvocode/" + title. The new text goes to a
// temporary file in the same folder that then replaces the old file in one
// step, so a failed save leaves the old exercise whole and no stray file.
// An old text that differs goes to the desktop's trash first; when the
// trash cannot take it and `consent` does not allow losing it, nothing
// changes and TrashRefusedError is thrown. The old file's permission bits
// and group are kept; a new file gets 0666 less the umask. When the name is
// a symbolic link, the file it leads to is replaced and the link stays.
// Throws CreateFileError("./ruvocode/" + title) when the title is not usable
// (see ExerciseTitleProblem), when the folder is missing or not writable,
// when the old file could not be written in place (its mode forbids it) or
// is not a plain file, and when writing fails.
void SaveExercise(const std::string& title, const TextLines& lines,
                  const LossConsent& consent = {});

// Moves "./ruvocode/" + title to the desktop's trash. When the trash cannot
// take it, the file is removed for good only if `consent` allows it;
// otherwise it stays and TrashRefusedError is thrown. True when it is gone
// from the folder; a title that is not usable, or that names a folder,
// removes nothing.
bool DeleteExercise(const std::string& title, const LossConsent& consent = {});

}  // namespace tavuno
