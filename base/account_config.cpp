#include "base/account_config.h"

#include <cstdlib>

namespace tavuno {

std::string AccountConfigFile(std::string_view name) {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home && config_home[0] == '/')
    return std::string(config_home) + "/tavuno/" + std::string(name);
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/tavuno/" + std::string(name);
  return {};
}

}  // namespace tavuno
