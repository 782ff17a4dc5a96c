#pragma once

#include <string>
#include <vector>

namespace tavuno {

// tavuno --setup-class FOLDER [--group GROUP]: what follows --setup-class.
// Returns the exit status: 0 when the folder is set up, 1 when it could not
// be, 2 when the command was used wrongly.
int RunSetUpClassCommand(const std::vector<std::string>& arguments);

}  // namespace tavuno
