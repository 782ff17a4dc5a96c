#include "ai/fetch_response.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "ai/request_script.h"
#include "base/errors.h"
#include "base/line_breaks.h"
#include "base/text_lines.h"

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

// curl's exit status for an answer whose announced length passes
// --max-filesize.
constexpr int kCurlFileTooLarge = 63;

// How often the growing response file is measured. curl does not apply
// --max-filesize to a stream of unknown length, so such a stream is ended
// from here; between two looks it can only add what the network brings in
// this time, and that goes to the disk, never into memory.
constexpr guint kSizeWatchMilliseconds = 50;

// Ends the request once the response file passes the limit.
class ResponseSizeWatch {
 public:
  explicit ResponseSizeWatch(WaitControl& control)
      : control_(control), source_(g_timeout_add(kSizeWatchMilliseconds, &Look, this)) {}
  ~ResponseSizeWatch() { g_source_remove(source_); }
  ResponseSizeWatch(const ResponseSizeWatch&) = delete;
  ResponseSizeWatch& operator=(const ResponseSizeWatch&) = delete;

  bool Exceeded() const { return exceeded_; }

 private:
  static gboolean Look(gpointer data) {
    auto* watch = static_cast<ResponseSizeWatch*>(data);
    struct stat status {};
    if (!watch->exceeded_ && ::stat(kResponseFile, &status) == 0 &&
        status.st_size > kResponseSizeLimit && watch->control_.Waiting()) {
      watch->exceeded_ = true;
      watch->control_.Cancel();
    }
    return G_SOURCE_CONTINUE;
  }

  WaitControl& control_;
  guint source_;
  bool exceeded_ = false;
};

enum class ResponseRead { kMissing, kRead, kTooLong };

// Reads the regular file `path` whole, but never more than `limit` bytes:
// whatever curl left there, the memory it takes stays bounded.
ResponseRead ReadResponseFile(const char* path, long long limit, std::string& body) {
  body.clear();
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ResponseRead::kMissing;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return ResponseRead::kMissing;
  }
  if (status.st_size > limit) {
    ::close(fd);
    return ResponseRead::kTooLong;
  }
  const auto most = static_cast<std::size_t>(limit);
  body.reserve(static_cast<std::size_t>(status.st_size) + 1);
  ResponseRead result = ResponseRead::kRead;
  char chunk[65536];
  // One byte past the limit tells a file that grew after fstat.
  while (body.size() <= most) {
    const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, most + 1 - body.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) result = ResponseRead::kMissing;
    if (got <= 0) break;
    body.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (body.size() > most) result = ResponseRead::kTooLong;
  if (result != ResponseRead::kRead) std::string().swap(body);
  return result;
}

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
    ResponseSizeWatch size_watch(control);
    const CommandResult run =
        RunProgram({"bash", "-c", std::string("bash ") + kRequestScriptFile}, request);
    outcome.too_long = size_watch.Exceeded() || run.exit_status == kCurlFileTooLarge;
    outcome.cancelled = run.cancelled && !outcome.too_long;
  }
  if (outcome.cancelled || outcome.too_long) return outcome;
  switch (ReadResponseFile(kResponseFile, kResponseSizeLimit, outcome.body)) {
    case ResponseRead::kTooLong:
      outcome.too_long = true;
      break;
    case ResponseRead::kRead:
      if (outcome.body.empty()) break;
      outcome.succeeded = true;
      outcome.response_lines = SplitFileText(outcome.body);
      break;
    case ResponseRead::kMissing:
      break;
  }
  return outcome;
}

}  // namespace tavuno
