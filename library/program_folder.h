#pragma once

#include <string>

namespace tavuno {

// The folder of the running program file with its final "/", taken from the
// target of /proc/self/exe (so symbolic links are already resolved); empty
// when the system does not tell.
std::string ProgramFolderPath();

}  // namespace tavuno
