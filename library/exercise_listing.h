#pragma once

#include <string>
#include <vector>

namespace tavuno {

// The exercises in the folder named by `search_path` (a folder path up to its
// last "/", then a name pattern, "*" for every name), in the order the folder
// gives them. Entries are judged through symbolic links: folders and links to
// folders are left out, and so are entries whose status cannot be read, such
// as dangling links. Names beginning with "." are ordinary exercises. A
// folder that cannot be opened gives an empty list.
std::vector<std::string> ListExerciseNames(const std::string& search_path);

}  // namespace tavuno
