#pragma once

#include <string>

namespace tavuno {

// Moves the entry at `path` (a symbolic link itself, not what it leads to)
// into the desktop's trash, where the file manager can put it back: the
// home trash for the home file system, a ".Trash-<uid>" folder at the top of
// another one. False when that cannot be done (no trash on that file system,
// no such entry, no permission); the entry then stays where it was.
bool MoveToTrash(const std::string& path);

}  // namespace tavuno
