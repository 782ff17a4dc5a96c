#pragma once

#include <string>
#include <vector>

namespace tavuno {

// The installation guide that the visible editor shows at start.
std::vector<std::string> InstallationGuide();

}  // namespace tavuno
