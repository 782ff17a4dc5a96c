// Prints what LoadAiSettings gives in this process: "settings", the URL and
// the model, or "refused" and the message. The tests of the settings file
// run it as another user (setpriv) and under a time limit.

#include <cstdio>

#include "ai/ai_settings.h"

int main() {
  const tavuno::AiSettingsResult result = tavuno::LoadAiSettings();
  if (result.settings) {
    std::printf("settings %s %s\n", result.settings->endpoint_url.c_str(),
                result.settings->model.c_str());
  } else {
    std::printf("refused %s\n", result.message.c_str());
  }
  return 0;
}
