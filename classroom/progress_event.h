#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavuno {

// One row of the pupil's record: what happened, to which exercise, when.
struct ProgressEvent {
  // UTC, e.g. "2026-12-15T19:48:44Z"; stamped when the event is recorded.
  std::string time_utc;
  // The exercise's title, "" when none is named.
  std::string exercise;
  // "loaded", "blanks", "filled", "check" or "ai_answer".
  std::string kind;
  // blanks: "digits", "letters" or "keywords"; check: the verdict.
  std::string detail;
  // blanks: how many were made; filled: the lines right.
  std::optional<int> count;
  // filled: the lines to fill.
  std::optional<int> total;
  // A check that ended in the pupil's error: its class and line.
  std::optional<std::string> error_type;
  std::optional<int> error_line;

  bool operator==(const ProgressEvent&) const = default;
};

ProgressEvent LoadedEvent(std::string exercise);
// `kind` is "digits", "letters" or "keywords".
ProgressEvent BlanksEvent(std::string exercise, std::string kind, int count);
ProgressEvent FilledEvent(std::string exercise, int right, int total);
// `verdict` is "same", "different", "error", "time_limit", "no_reference" or
// "not_run".
ProgressEvent CheckEvent(std::string exercise, std::string verdict);
ProgressEvent CheckErrorEvent(std::string exercise, std::string error_type, int error_line);
ProgressEvent AiAnswerEvent(std::string exercise);

// The time in the record's form, to the second.
std::string UtcTimeText(std::int64_t seconds_since_epoch);

}  // namespace tavuno
