#pragma once

#include <string>
#include <vector>

namespace tavuno {

// The installation guide that the visible editor shows at start.
std::vector<std::string> InstallationGuide();

// The window's title while blanks are checked: how many of the checked
// lines are filled in right.
std::string BlankCheckCaption(int right, int checked);

}  // namespace tavuno
