#pragma once

#include <string>
#include <string_view>

namespace tavuno {

// Where this account keeps Tavuno's setting file `name`:
// $XDG_CONFIG_HOME/tavuno/<name>, or ~/.config/tavuno/<name> when that is
// unset or relative, as the XDG base directory rules say; empty without a
// home folder.
std::string AccountConfigFile(std::string_view name);

}  // namespace tavuno
