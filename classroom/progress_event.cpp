/*
 * Builds the rows of a pupil's record, one function for each kind of happening. All of them go
 * through Event, which leaves the time empty and the optional fields unset; the calling function
 * then sets just the ones its kind carries, so an unset field can later be stored as NULL. The
 * recorder stamps the time with UtcTimeText when it queues the event.
 */
#include "classroom/progress_event.h"

#include <ctime>

namespace tavuno {
namespace {

ProgressEvent Event(std::string exercise, std::string kind, std::string detail = "") {
  ProgressEvent event;
  event.exercise = std::move(exercise);
  event.kind = std::move(kind);
  event.detail = std::move(detail);
  return event;
}

}  // namespace

ProgressEvent LoadedEvent(std::string exercise) { return Event(std::move(exercise), "loaded"); }

ProgressEvent BlanksEvent(std::string exercise, std::string kind, int count) {
  ProgressEvent event = Event(std::move(exercise), "blanks", std::move(kind));
  event.count = count;
  return event;
}

ProgressEvent FilledEvent(std::string exercise, int right, int total) {
  ProgressEvent event = Event(std::move(exercise), "filled");
  event.count = right;
  event.total = total;
  return event;
}

ProgressEvent CheckEvent(std::string exercise, std::string verdict) {
  return Event(std::move(exercise), "check", std::move(verdict));
}

ProgressEvent CheckErrorEvent(std::string exercise, std::string error_type, int error_line) {
  ProgressEvent event = Event(std::move(exercise), "check", "error");
  event.error_type = std::move(error_type);
  // Line 0 means the error came from no line of the pupil's program.
  if (error_line > 0) event.error_line = error_line;
  return event;
}

ProgressEvent AiAnswerEvent(std::string exercise) {
  return Event(std::move(exercise), "ai_answer");
}

// Second 0 gives "1970-01-01T00:00:00Z", 20 characters and a terminator. gmtime_r fills the
// caller's own struct, so threads don't share a result.
std::string UtcTimeText(std::int64_t seconds_since_epoch) {
  const std::time_t time = static_cast<std::time_t>(seconds_since_epoch);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace tavuno
