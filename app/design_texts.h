#pragma once

#include <string>
#include <vector>

namespace tavuno {

// The installation guide that the visible editor shows at start.
std::vector<std::string> InstallationGuide();

// The keyword list of the keyword blanks, one word a line.
std::vector<std::string> KeywordList();

// The request template that the AI code fills in.
std::vector<std::string> RequestTemplateLines();

}  // namespace tavuno
