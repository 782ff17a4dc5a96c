/*
 * Saves and deletes exercises by title, checking the title before any file is touched and leaving
 * the file work to ReplaceFileContents and MoveToTrash. When the trash refuses and the consent
 * does not cover it, TrashRefusedError reaches the caller, who can repeat the call with consent.
 */
#include "library/exercise_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "base/errors.h"
#include "library/exercise_paths.h"
#include "library/exercise_title.h"
#include "library/replace_file.h"
#include "library/trash.h"

namespace tavuno {

void SaveExercise(const std::string& title, const TextLines& lines, const LossConsent& consent) {
  const std::string path = ExerciseStorePath(title);
  if (ExerciseTitleProblem(title) || !ReplaceFileContents(path, lines.GetText(), consent)) {
    throw CreateFileError(path);
  }
}

bool DeleteExercise(const std::string& title, const LossConsent& consent) {
  if (ExerciseTitleProblem(title)) return false;
  const std::string path = ExerciseStorePath(title);
  // The trash would take a whole folder; an exercise never is one.
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  std::optional<TrashRefusal> refusal = MoveToTrash(path);
  if (!refusal) return true;
  // The empty title gives "./ruvocode/", the folder by which an earlier agreement is looked up.
  const std::string folder = ExerciseStorePath("");
  if (!consent.Allows(*refusal, folder)) throw TrashRefusedError(std::move(*refusal), folder);
  return ::unlink(path.c_str()) == 0;
}

}  // namespace tavuno
