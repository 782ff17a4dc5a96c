#include "library/exercise_paths.h"

#include <unistd.h>

#include <cerrno>

namespace tavuno {
namespace {

// Empty when the current directory cannot be had (it was removed, say); the
// load then fails with an open error that names the path it tried.
std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(buffer.find('\0'));
      return buffer;
    }
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string ExerciseListSearchPath(const std::string& program_folder) {
  return program_folder + "./ruvocode/*";
}

std::string ExerciseLoadPath(const std::string& name) {
  return CurrentDirectory() + "/ruvocode/" + name;
}

std::string ExerciseStorePath(const std::string& title) { return "./ruvocode/" + title; }

}  // namespace tavuno
