#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_settings.h"

namespace tavuno {

inline constexpr char kRequestScriptFile[] = "a.sh";
inline constexpr char kResponseFile[] = "./ruvo.xls";
inline constexpr char kNetworkFailureMessage[] = "网络不通，请检查网络后重试！";
inline constexpr int kResponseReadAttempts = 30;
inline constexpr std::chrono::milliseconds kPauseBetweenAttempts{1000};
// A service that takes the request and never answers would otherwise hold
// the window for good.
inline constexpr std::chrono::milliseconds kRequestTimeLimit{180000};

struct FetchOptions {
  // After this the script and everything it started are ended; what curl
  // wrote by then is read as usual.
  std::chrono::milliseconds time_limit = kRequestTimeLimit;
  // Waits between two read attempts; sleeps when empty.
  std::function<void(std::chrono::milliseconds)> pause;
};

struct FetchOutcome {
  // The response file was read; `response_lines` holds its lines.
  bool succeeded = false;
  std::vector<std::string> response_lines;
  // Read attempts made, 1 to 30.
  int attempts = 0;
};

// Replaces "a.sh" in the current directory with `script`, readable and
// writable by the owner alone. Whatever stood under that name is removed
// first and the file is created new, so a link planted there is never
// followed. Throws the create error naming "a.sh" when it cannot be written.
void WriteRequestScript(std::string_view script);

// The request for `title`: deletes "./ruvo.xls", writes "a.sh", runs it with
// bash within the time limit, deletes "a.sh" whatever happened, then reads
// "./ruvo.xls" as lines, up to 30 times with a pause between two attempts.
// Fails when no attempt could read the file. Throws only the create error
// of WriteRequestScript, and then runs nothing.
FetchOutcome FetchResponse(std::string_view title, const AiSettings& settings,
                           const FetchOptions& options = {});

}  // namespace tavuno
