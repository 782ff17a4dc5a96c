#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_settings.h"
#include "process/run_command.h"

namespace tavuno {

inline constexpr char kRequestScriptFile[] = "a.sh";
inline constexpr char kResponseFile[] = "./ruvo.xls";
inline constexpr char kNetworkFailureMessage[] = "网络不通，请检查网络后重试！";
inline constexpr char kAnswerTooLongMessage[] = "AI 的回答太长了，没有装入。";
// A service that takes the request and never answers would otherwise keep
// the pupil waiting for good.
inline constexpr std::chrono::milliseconds kRequestTimeLimit{180000};

struct FetchOptions {
  // After this the script and everything it started are ended; what curl
  // wrote by then is read as usual.
  std::chrono::milliseconds time_limit = kRequestTimeLimit;
  // Where the request can be cancelled from; may be null.
  WaitControl* control = nullptr;
};

struct FetchOutcome {
  // The response file was read and holds something.
  bool succeeded = false;
  // The request was cancelled; nothing was read.
  bool cancelled = false;
  // The answer passed kResponseSizeLimit; it was stopped there and nothing
  // was read.
  bool too_long = false;
  // The response file's bytes, and the same cut into lines.
  std::string body;
  std::vector<std::string> response_lines;
};

// Replaces "a.sh" in the current directory with `script`, readable and
// writable by the owner alone. Whatever stood under that name is removed
// first and the file is created new, so a link planted there is never
// followed. Throws the create error naming "a.sh" when it cannot be written.
void WriteRequestScript(std::string_view script);

// The request for `title`: deletes "./ruvo.xls", writes "a.sh", runs it with
// bash within the time limit while the main loop goes on, deletes "a.sh"
// whatever happened, then reads "./ruvo.xls" once: curl has ended, so
// nothing can change the file any more. Fails when the file is missing,
// unreadable or empty. Throws only the create error of WriteRequestScript,
// and then runs nothing.
//
// An answer longer than kResponseSizeLimit fails as too long: curl refuses
// one whose length it is told in advance, a stream that outgrows the limit
// is ended while it arrives, and the file is never read past the limit.
//
// However the process ends while the request runs (a signal turned into
// exit(), the display going away), the request's process group is ended and
// "a.sh" removed on the way out.
FetchOutcome FetchResponse(std::string_view title, const AiSettings& settings,
                           const FetchOptions& options = {});

}  // namespace tavuno
