#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavuno {

// Where the request goes and the key that opens it. Both stand inside single
// quotes of the request script, so neither may hold a single quote, white
// space or a control byte; the URL begins with http:// or https://.
struct AiSettings {
  std::string endpoint_url;
  std::string api_key;
};

struct AiSettingsResult {
  // Empty when a setting is missing or refused.
  std::optional<AiSettings> settings;
  // Then a message for the pupil, in Chinese, that says what to set and
  // where. It never holds the key.
  std::string message;
};

// The environment variable that may hold the key. Programs the pupil runs
// must not inherit it.
inline constexpr std::string_view kApiKeyVariable = "TAVUNO_AI_API_KEY";

// Each setting comes from its environment variable (TAVUNO_AI_ENDPOINT_URL,
// TAVUNO_AI_API_KEY) when that is set and not empty, otherwise from the
// settings file. A settings file that group or others may read or write is
// refused.
AiSettingsResult LoadAiSettings();

// $XDG_CONFIG_HOME/tavuno/ai.conf, or ~/.config/tavuno/ai.conf when
// XDG_CONFIG_HOME is not set to an absolute path; empty when neither that
// nor HOME is known. Lines "AiEndpointUrl=..." and "AiApiKey=...".
std::string AiSettingsFilePath();

}  // namespace tavuno
