#include "ai/fetch_response.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "ai/request_script.h"
#include "app/errors.h"
#include "app/line_breaks.h"
#include "app/run_command.h"
#include "app/text_lines.h"

namespace tavuno {
namespace {

// The script holds the API key: it is removed however the run ends.
class RequestScriptRemover {
 public:
  RequestScriptRemover() = default;
  ~RequestScriptRemover() { ::unlink(kRequestScriptFile); }
  RequestScriptRemover(const RequestScriptRemover&) = delete;
  RequestScriptRemover& operator=(const RequestScriptRemover&) = delete;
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
  {
    WriteRequestScript(BuildRequestScript(title, settings.endpoint_url, settings.api_key));
    RequestScriptRemover remover;
    RunOptions request;
    request.time_limit = options.time_limit;
    RunProgram({"bash", "-c", std::string("bash ") + kRequestScriptFile}, request);
  }

  FetchOutcome outcome;
  for (int attempt = 1; attempt <= kResponseReadAttempts; ++attempt) {
    outcome.attempts = attempt;
    std::string contents;
    if (ReadWholeFile(kResponseFile, contents)) {
      outcome.succeeded = true;
      outcome.response_lines = SplitFileText(contents);
      return outcome;
    }
    if (attempt == kResponseReadAttempts) break;
    if (options.pause) {
      options.pause(kPauseBetweenAttempts);
    } else {
      std::this_thread::sleep_for(kPauseBetweenAttempts);
    }
  }
  return outcome;
}

}  // namespace tavuno
