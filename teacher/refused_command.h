#pragma once

#include <string>

namespace tavuno {

// Says on standard error why a command's options were refused (GLib's
// reason, when it gave one) and how the command is used. Returns the exit
// status of a command used wrongly.
int RefuseCommand(const std::string& reason, const char* usage);

}  // namespace tavuno
