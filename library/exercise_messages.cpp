#include "library/exercise_messages.h"

namespace tavuno {

std::string SavedExerciseMessage(const std::string& title) {
  return "新习题 " + title + " 已录入习题库";
}

std::string DeleteExerciseQuestion(const std::string& title) {
  return "是否删除 " + title + " 这道习题";
}

}  // namespace tavuno
