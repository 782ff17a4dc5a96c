#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/class_statistics.h"

namespace tavuno {

// One row of a pupil's events table, as far as the report needs it.
struct ProgressEvent {
  std::string_view time_utc;  // "2026-12-15T19:48:44Z"
  std::string_view exercise;  // "" when the pupil worked on no exercise
  std::string_view kind;      // only "check" events count
  std::string_view detail;    // the verdict: "same", "different", "error", ...
  std::string_view error_type = {};
  int error_line = 0;
};

// The local day, "2026-12-16", of a UTC time as the events store it; the
// date part itself when the time does not parse.
std::string LocalDay(std::string_view time_utc);

// Gathers the class's numbers one pupil and one event at a time, so that a
// class of large records is never held in memory. A pupil's events count
// only once EndPupil is called: a file that fails half-way through is
// dropped with AbandonPupil and leaves no trace.
class ClassTally {
 public:
  ClassTally();
  ~ClassTally();
  ClassTally(const ClassTally&) = delete;
  ClassTally& operator=(const ClassTally&) = delete;

  void BeginPupil(std::string name);
  // Events in the order they happened.
  void AddEvent(const ProgressEvent& event);
  // The latest event of any kind; checks alone need not be added for it.
  void SetLastActive(std::string_view time_utc);
  void EndPupil();
  void AbandonPupil();
  void Skip(std::string file, std::string reason);

  ClassStatistics Finish();

 private:
  struct PupilState;
  struct ExerciseState;
  std::unique_ptr<PupilState> pupil_;
  std::map<std::string, ExerciseState, std::less<>> exercises_;
  std::map<std::string, long, std::less<>> checks_per_day_;
  ClassStatistics statistics_;
  // LocalDay costs a time-zone conversion; events come in runs of the
  // same hour.
  std::string hour_seen_;
  std::string day_seen_;
};

}  // namespace tavuno
