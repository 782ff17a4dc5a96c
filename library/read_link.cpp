#include "library/read_link.h"

#include <unistd.h>

namespace tavuno {

std::optional<std::string> ReadLink(const std::string& path) {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    // readlink truncates silently; a full buffer may mean a longer target.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tavuno
