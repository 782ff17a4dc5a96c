#include "library/exercise_store.h"

#include <unistd.h>

#include "app/errors.h"
#include "library/exercise_paths.h"
#include "library/exercise_title.h"
#include "library/replace_file.h"
#include "library/trash.h"

namespace tavuno {

void SaveExercise(const std::string& title, const TextLines& lines) {
  const std::string path = ExerciseStorePath(title);
  if (ExerciseTitleProblem(title) || !ReplaceFileContents(path, lines.GetText())) {
    throw CreateFileError(path);
  }
}

bool DeleteExercise(const std::string& title) {
  if (ExerciseTitleProblem(title)) return false;
  const std::string path = ExerciseStorePath(title);
  return MoveToTrash(path) || ::unlink(path.c_str()) == 0;
}

}  // namespace tavuno
