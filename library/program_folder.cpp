#include "library/program_folder.h"

#include "library/read_link.h"

namespace tavuno {

std::string ProgramFolderPath() {
  // The kernel resolves the program's symbolic links in this one.
  const std::string path = ReadLink("/proc/self/exe").value_or(std::string());
  std::size_t last_slash = path.rfind('/');
  if (last_slash == std::string::npos) return {};
  return path.substr(0, last_slash + 1);
}

}  // namespace tavuno
