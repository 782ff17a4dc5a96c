#pragma once

#include <string>
#include <vector>

namespace tavuno {

// The exercises in the folder named by `search_path` (a folder path up to its
// last "/", then a name pattern, "*" for every name), in the order the folder
// gives them. Entries are judged through symbolic links: only regular files
// and links to them are exercises; folders, FIFOs, devices and sockets are
// left out, and so are entries whose status cannot be read, such as dangling
// links. Names beginning with "." are ordinary exercises, except a save's
// temporary files, which are never listed; one older than an hour is left
// from a save that was cut short and is removed. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> ListExerciseNames(const std::string& search_path);

}  // namespace tavuno
