#pragma once

#include <optional>
#include <string>

namespace tavuno {

// Where the symbolic link `path` points, whole however long; nothing when
// `path` is not a link or cannot be read.
std::optional<std::string> ReadLink(const std::string& path);

}  // namespace tavuno
