#pragma once

#include <string>
#include <vector>

namespace tavuno {

// The installation guide that the visible editor shows at start.
std::vector<std::string> InstallationGuide();

// The window's title while blanks are checked: how many of the checked
// lines are filled in right.
std::string BlankCheckCaption(int right, int checked);

// The same count in the status line under the editor, and what it says once
// every checked line is right.
std::string BlankCountStatus(int right, int checked);
inline constexpr char kAllBlanksRight[] = "全部填对了！按 F5 检查运行结果";

}  // namespace tavuno
