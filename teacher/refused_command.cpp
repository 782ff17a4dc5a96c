/*
 * Reports a wrongly used command, the reason before the usage, and returns 2.
 */
#include "teacher/refused_command.h"

#include <iostream>

namespace tavuno {

int RefuseCommand(const std::string& reason, const char* usage) {
  if (!reason.empty()) std::cerr << "tavuno: " << reason << '\n';
  std::cerr << usage << '\n';
  return 2;
}

}  // namespace tavuno
