/*
 * Shifts whole lines right or left and returns changed copies, one for each given line and in the
 * same order.
 */
#include "editor/model/block_indent.h"

namespace tavuno {

std::vector<std::string> IndentLines(const std::vector<std::string>& lines, int width) {
  std::vector<std::string> moved;
  moved.reserve(lines.size());
  for (const std::string& line : lines) {
    moved.push_back(line.empty() ? line : std::string(static_cast<std::size_t>(width), ' ') + line);
  }
  return moved;
}

std::vector<std::string> UnindentLines(const std::vector<std::string>& lines, int width) {
  std::vector<std::string> moved;
  moved.reserve(lines.size());
  // With width 4, six leading blanks leave two and two leave none; a tab is cut only as the first
  // character.
  for (const std::string& line : lines) {
    std::size_t cut = 0;
    if (!line.empty() && line[0] == '\t') {
      cut = 1;
    } else {
      while (cut < line.size() && cut < static_cast<std::size_t>(width) && line[cut] == ' ') ++cut;
    }
    moved.push_back(line.substr(cut));
  }
  return moved;
}

}  // namespace tavuno
