#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavuno {

// One pupil's line of the report. An exercise counts as tried once the
// pupil has checked it (检查), and as passed once a check found the same
// result as the reference.
struct PupilSummary {
  std::string name;
  int exercises_tried = 0;
  int exercises_passed = 0;
  // Of the exercises tried, those whose first check passed.
  int passed_at_first_check = 0;
  // Python's error the pupil met most often; empty when none.
  std::string commonest_error;
  // The last local day with any event, "2026-12-15"; empty when none.
  std::string last_day;
  // When the record counted was handed in, local time "2026-12-15 19:48";
  // empty when not known.
  std::string last_hand_in;
};

struct ExerciseSummary {
  std::string title;
  int pupils_tried = 0;
  int pupils_passed = 0;
  // Checks up to and including the first that passed, over the pupils who
  // passed; empty when nobody did.
  std::optional<double> median_checks_to_pass;
  // The error met most often in this exercise and the line it was on.
  std::string commonest_error;
  int commonest_error_line = 0;
};

// A file of progress/ that was not counted, and why.
struct SkippedFile {
  std::string file;
  std::string reason;
};

struct ClassStatistics {
  int exercises = 0;
  long checks = 0;
  // Pairs of a pupil and an exercise tried, and of those the ones passed.
  long tried = 0;
  long passed = 0;
  // By name, and by title.
  std::vector<PupilSummary> pupils;
  std::vector<ExerciseSummary> exercise_rows;
  // Local days in order, each with its number of checks.
  std::vector<std::pair<std::string, long>> checks_per_day;
  // Refused, unreadable, or an older copy of a record counted.
  std::vector<SkippedFile> skipped;
  // Made under another account's name.
  std::vector<SkippedFile> suspect;
  // Accounts that several pupils share, whose records only their contents
  // tell apart; in order.
  std::vector<std::string> shared_accounts;
};

}  // namespace tavuno
