#pragma once

#include <time.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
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

// Where a pupil's events come from. Files of one `pupil` are copies of one
// record: only the newest counts.
struct PupilFile {
  std::string pupil;
  std::string name;
  std::string file;
  // When it was handed in (its modification time); zero when not known.
  struct timespec handed_in {};
};

// Gathers the class's numbers one pupil and one event at a time, so that a
// class of large records is never held in memory: only each pupil's sums
// per exercise are kept until Finish, when the newest file of every pupil
// counts. A pupil's events count only once EndPupil is called: a file that
// fails half-way through is dropped with AbandonPupil and leaves no trace.
class ClassTally {
 public:
  ClassTally();
  ~ClassTally();
  ClassTally(const ClassTally&) = delete;
  ClassTally& operator=(const ClassTally&) = delete;

  void BeginPupil(PupilFile file);
  // A pupil known only by name, as in the tests of the numbers.
  void BeginPupil(std::string name);
  // Events in the order they happened.
  void AddEvent(const ProgressEvent& event);
  // The latest event of any kind; checks alone need not be added for it.
  void SetLastActive(std::string_view time_utc);
  void EndPupil();
  void AbandonPupil();
  void Skip(std::string file, std::string reason);
  void Suspect(std::string file, std::string reason);
  void NoteSharedAccount(const std::string& owner);

  ClassStatistics Finish();

 private:
  struct PupilState;
  struct ExerciseState;
  void Count(const PupilState& pupil);
  std::unique_ptr<PupilState> pupil_;
  // The newest file of each pupil so far; counted by Finish.
  std::map<std::string, std::unique_ptr<PupilState>, std::less<>> kept_;
  std::set<std::string, std::less<>> shared_accounts_;
  std::map<std::string, ExerciseState, std::less<>> exercises_;
  std::map<std::string, long, std::less<>> checks_per_day_;
  ClassStatistics statistics_;
  // LocalDay costs a time-zone conversion; events come in runs of the
  // same hour.
  std::string hour_seen_;
  std::string day_seen_;
};

}  // namespace tavuno
