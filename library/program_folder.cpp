#include "library/program_folder.h"

#include <unistd.h>

namespace tavuno {
namespace {

std::string RunningProgramPath() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink truncates silently; a full buffer may mean a longer path.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string ProgramFolderPath() {
  std::string path = RunningProgramPath();
  std::size_t last_slash = path.rfind('/');
  if (last_slash == std::string::npos) return {};
  return path.substr(0, last_slash + 1);
}

}  // namespace tavuno
