/*
 * Builds the Chinese sentences shown around saving and deleting by plain concatenation, so title
 * and reason appear exactly as passed.
 */
#include "library/exercise_messages.h"

namespace tavuno {

std::string SavedExerciseMessage(const std::string& title) {
  return "新习题 " + title + " 已录入习题库";
}

std::string DeleteExerciseQuestion(const std::string& title) {
  return "是否删除 " + title + " 这道习题";
}

std::string PermanentRemovalQuestion(const std::string& reason) {
  return "无法放进回收站（" + reason + "）。要永久删除这道习题吗？";
}

}  // namespace tavuno
