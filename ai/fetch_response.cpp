#include "ai/fetch_response.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "ai/request_script.h"
#include "app/errors.h"
#include "app/line_breaks.h"
#include "app/text_lines.h"

namespace tavuno {
namespace {

// The request under way, for the exit handler: the process may end while
// the main loop waits for the request, and the script holds the key.
WaitControl* request_in_progress = nullptr;

void EndRequestOnExit() {
  if (!request_in_progress) return;
  request_in_progress->KillNow();
  ::unlink(kRequestScriptFile);
}

// Marks the request as under way and removes the script however the run
// ends.
class RequestInProgress {
 public:
  explicit RequestInProgress(WaitControl& control) {
    static const bool registered = std::atexit(&EndRequestOnExit) == 0;
    (void)registered;
    request_in_progress = &control;
  }
  ~RequestInProgress() {
    request_in_progress = nullptr;
    ::unlink(kRequestScriptFile);
  }
  RequestInProgress(const RequestInProgress&) = delete;
  RequestInProgress& operator=(const RequestInProgress&) = delete;
};

}  // namespace

void WriteRequestScript(std::string_view script) {
  ::unlink(kRequestScriptFile);
  int fd = ::open(kRequestScriptFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw CreateFileError(kRequestScriptFile);
  bool written = WriteAll(fd, script);
  if (::close(fd) != 0) written = false;
  if (!written) {
    ::unlink(kRequestScriptFile);
    throw CreateFileError(kRequestScriptFile);
  }
}

FetchOutcome FetchResponse(std::string_view title, const AiSettings& settings,
                           const FetchOptions& options) {
  // A response left from an earlier request must never pass for this one.
  ::unlink(kResponseFile);
  WaitControl own_control;
  WaitControl& control = options.control ? *options.control : own_control;
  FetchOutcome outcome;
  {
    RequestInProgress in_progress(control);
    WriteRequestScript(BuildRequestScript(title, settings));
    RunOptions request;
    request.time_limit = options.time_limit;
    request.capture_output = false;
    request.control = &control;
    outcome.cancelled =
        RunProgram({"bash", "-c", std::string("bash ") + kRequestScriptFile}, request).cancelled;
  }
  if (outcome.cancelled) return outcome;
  if (ReadWholeFile(kResponseFile, outcome.body) && !outcome.body.empty()) {
    outcome.succeeded = true;
    outcome.response_lines = SplitFileText(outcome.body);
  }
  return outcome;
}

}  // namespace tavuno
