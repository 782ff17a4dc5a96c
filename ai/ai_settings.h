#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "process/child_environment.h"

namespace tavuno {

// The model asked for when none is set.
inline constexpr char kDefaultAiModel[] = "generalv3.5";

// Where the request goes, the key that opens it and the model asked for. All
// stand inside single quotes of the request script, so none may hold a
// single quote, white space or a control byte; the URL begins with http://
// or https://, and the model, which also stands in a JSON string, holds no
// double quote or backslash. The system prompt is plain text of any kind:
// the request escapes it for both the JSON string and the shell quotes.
struct AiSettings {
  std::string endpoint_url;
  std::string api_key;
  std::string model = kDefaultAiModel;
  // Sent as a system message before the request; empty: none is sent.
  std::string system_prompt = {};
};

struct AiSettingsResult {
  // Empty when a setting is missing or refused.
  std::optional<AiSettings> settings;
  // Then a message for the pupil, in Chinese, that says what to set and
  // where. It never holds the key.
  std::string message;
};

// Each setting comes from its environment variable (TAVUNO_AI_ENDPOINT_URL,
// TAVUNO_AI_API_KEY, TAVUNO_AI_MODEL, TAVUNO_AI_SYSTEM_PROMPT) when that is
// set and not empty, otherwise from the settings file, which is read whenever
// one of them is not set. A settings file that group or others may read or
// write, that belongs to another account, or that is not a regular file is
// refused; when it was read for the system prompt alone, the request simply
// goes without one, since the key is not at stake but the prompt is not to
// be trusted either.
AiSettingsResult LoadAiSettings();

// $XDG_CONFIG_HOME/tavuno/ai.conf, or ~/.config/tavuno/ai.conf when
// XDG_CONFIG_HOME is not set to an absolute path; empty when neither that
// nor HOME is known. Lines "AiEndpointUrl=...", "AiApiKey=...",
// "AiModel=..." and "AiSystemPrompt=...".
std::string AiSettingsFilePath();

}  // namespace tavuno
