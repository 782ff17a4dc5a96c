/*
 * Folds progress events into class statistics, one pupil at a time. BeginPupil opens a state,
 * AddEvent and SetLastActive fill it, and EndPupil keeps it under the pupil's key or AbandonPupil
 * drops it. No pupil's numbers reach the class totals before Finish, because a newer record may
 * still replace a kept one. Finish counts the kept records, then sorts and derives the rows.
 * Adding to or ending a pupil dereferences the open state, so BeginPupil must come first.
 */
#include "report/class_tally.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace tavuno {
namespace {

using ErrorAtLine = std::pair<std::string, int>;

// The entry with the highest count; on a tie the first in the map's order,
// so the report does not change from one run to the next.
template <typename Key>
const Key* Commonest(const std::map<Key, long>& counts) {
  // Stays null for an empty map, which callers test for. The result points into the map, so it
  // must be used before the map changes.
  const Key* best = nullptr;
  long best_count = 0;
  for (const auto& [key, count] : counts) {
    if (count > best_count) best = &key, best_count = count;
  }
  return best;
}

std::optional<double> Median(std::vector<int> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2) return values[middle];
  // For 1, 2, 4, 9 the middle index is 2, giving (2 + 4) / 2.0 = 3. Dividing by 2.0 keeps halves:
  // 1 and 2 give 1.5.
  return (values[middle - 1] + values[middle]) / 2.0;
}

// The day after "2026-12-15"; empty when `day` is no date.
std::string NextDay(const std::string& day) {
  struct tm date {};
  if (!::strptime(day.c_str(), "%Y-%m-%d", &date)) return {};
  date.tm_hour = 12;
  const std::time_t next = ::timegm(&date) + 24 * 60 * 60;
  ::gmtime_r(&next, &date);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &date);
  return text;
}

// Beyond a school year or so the gaps are left out rather than drawn as
// hundreds of points.
constexpr int kMostDaysFilled = 400;

void FillQuietDays(std::map<std::string, long, std::less<>>& per_day) {
  if (per_day.size() < 2) return;
  const std::string last = per_day.rbegin()->first;
  std::string day = per_day.begin()->first;
  // Dates of this form sort as text in calendar order, so plain comparison finds the end. The
  // bound counts steps, including those onto days already present.
  for (int filled = 0; filled < kMostDaysFilled && day < last; ++filled) {
    day = NextDay(day);
    if (day.empty()) return;
    // Leaves a day that already has checks untouched: with entries for the 1st and the 4th, only
    // the 2nd and 3rd are added as zero.
    per_day.try_emplace(day, 0);
  }
}

}  // namespace

// Converts before cutting off the time: at UTC+8, "2026-12-15T18:30:00" belongs to 2026-12-16.
// Text that does not parse falls back to its first ten characters.
std::string LocalDay(std::string_view time_utc) {
  struct tm utc {};
  const std::string text(time_utc);
  const char* end = ::strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &utc);
  if (!end) return std::string(time_utc.substr(0, 10));
  const std::time_t seconds = ::timegm(&utc);
  struct tm local {};
  ::localtime_r(&seconds, &local);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  return day;
}

// Totals of one exercise over the class. `checks_to_pass` has one entry for each pupil counted in
// `passed`.
struct ClassTally::ExerciseState {
  int tried = 0;
  int passed = 0;
  std::vector<int> checks_to_pass;
  std::map<ErrorAtLine, long> errors;
};

struct ClassTally::PupilState {
  struct Exercise {
    int checks = 0;
    bool passed = false;
    bool passed_first = false;
    // Set at the first pass and then frozen, while `checks` goes on counting.
    int checks_to_pass = 0;
    std::map<ErrorAtLine, long> errors;
  };
  PupilFile file;
  std::string last_active;
  std::map<std::string, Exercise, std::less<>> exercises;
  // Keyed by error type alone, and includes errors from checks that name no exercise; the map in
  // Exercise also tells lines apart.
  std::map<std::string, long> errors;
  std::map<std::string, long> checks_per_day;
  long checks = 0;
};

// Defined here because the nested states are complete only in this file, and destroying a
// unique_ptr to PupilState needs the full type.
ClassTally::ClassTally() = default;
ClassTally::~ClassTally() = default;

void ClassTally::BeginPupil(PupilFile file) {
  pupil_ = std::make_unique<PupilState>();
  pupil_->file = std::move(file);
}

// The name serves as key and as display name, so two records begun with the same name count as one
// pupil.
void ClassTally::BeginPupil(std::string name) {
  PupilFile file;
  file.pupil = name;
  file.name = std::move(name);
  BeginPupil(std::move(file));
}

void ClassTally::AddEvent(const ProgressEvent& event) {
  // Comes before the filter below, so events of other kinds also move the last activity. The times
  // are compared as text, which relies on one common format.
  if (event.time_utc > pupil_->last_active) pupil_->last_active = event.time_utc;
  // A check that did not run (blanks left) says nothing about the program.
  if (event.kind != "check" || event.detail == "not_run") return;
  ++pupil_->checks;
  // The first 13 characters reach through the hour, as in "2026-12-15T18". The converted day is
  // reused while they stay the same, also across pupils, which relies on local midnight falling on
  // a whole UTC hour.
  const std::string_view hour = event.time_utc.substr(0, 13);
  if (hour != hour_seen_) {
    hour_seen_ = hour;
    day_seen_ = LocalDay(event.time_utc);
  }
  ++pupil_->checks_per_day[day_seen_];
  const bool error = event.detail == "error";
  if (error) ++pupil_->errors[std::string(event.error_type)];
  if (event.exercise.empty()) return;
  auto found = pupil_->exercises.find(event.exercise);
  if (found == pupil_->exercises.end()) {
    found = pupil_->exercises.emplace(std::string(event.exercise), PupilState::Exercise{}).first;
  }
  PupilState::Exercise& exercise = found->second;
  ++exercise.checks;
  // For the results error, error, same, `checks_to_pass` becomes 3 and `passed_first` stays false.
  // Later checks cannot change either, though their errors are still counted below.
  if (event.detail == "same" && !exercise.passed) {
    exercise.passed = true;
    exercise.passed_first = exercise.checks == 1;
    exercise.checks_to_pass = exercise.checks;
  }
  if (error) ++exercise.errors[{std::string(event.error_type), event.error_line}];
}

void ClassTally::SetLastActive(std::string_view time_utc) {
  if (time_utc > pupil_->last_active) pupil_->last_active = time_utc;
}

namespace {

bool Newer(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

std::string LocalMinute(const timespec& time) {
  // A zero time means not known and gives an empty text rather than a date in 1970.
  if (time.tv_sec == 0 && time.tv_nsec == 0) return {};
  struct tm local {};
  ::localtime_r(&time.tv_sec, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

// A pupil whose record was handed in under two names (an older copy left
// behind) must not count twice.
void ClassTally::EndPupil() {
  std::unique_ptr<PupilState> pupil = std::move(pupil_);
  auto found = kept_.find(pupil->file.pupil);
  if (found == kept_.end()) {
    kept_.emplace(pupil->file.pupil, std::move(pupil));
    return;
  }
  // After this line `pupil` holds the record to drop, whichever came first. If one from 10:00 is
  // kept and one from 11:00 arrives, they swap and the 10:00 file is reported as skipped. On equal
  // times the one already kept stays.
  if (Newer(pupil->file.handed_in, found->second->file.handed_in)) std::swap(pupil, found->second);
  Skip(pupil->file.file, "和 " + found->second->file.file + " 是同一个学生的记录，这份较旧");
}

// Adds one kept record to the class totals, so it must run just once per pupil; Finish sees to
// that after duplicates are settled.
void ClassTally::Count(const PupilState& pupil) {
  PupilSummary summary;
  summary.name = pupil.file.name;
  summary.last_hand_in = LocalMinute(pupil.file.handed_in);
  for (auto& [title, exercise] : pupil.exercises) {
    ++summary.exercises_tried;
    ExerciseState& shared = exercises_[title];
    ++shared.tried;
    if (exercise.passed) {
      ++summary.exercises_passed;
      ++shared.passed;
      shared.checks_to_pass.push_back(exercise.checks_to_pass);
    }
    if (exercise.passed_first) ++summary.passed_at_first_check;
    for (const auto& [error, count] : exercise.errors) shared.errors[error] += count;
  }
  if (const std::string* error = Commonest(pupil.errors)) summary.commonest_error = *error;
  if (!pupil.last_active.empty()) summary.last_day = LocalDay(pupil.last_active);
  for (const auto& [day, count] : pupil.checks_per_day) checks_per_day_[day] += count;
  statistics_.checks += pupil.checks;
  statistics_.tried += summary.exercises_tried;
  statistics_.passed += summary.exercises_passed;
  statistics_.pupils.push_back(std::move(summary));
}

void ClassTally::AbandonPupil() { pupil_.reset(); }

void ClassTally::Skip(std::string file, std::string reason) {
  statistics_.skipped.push_back({std::move(file), std::move(reason)});
}

void ClassTally::Suspect(std::string file, std::string reason) {
  statistics_.suspect.push_back({std::move(file), std::move(reason)});
}

void ClassTally::NoteSharedAccount(const std::string& owner) { shared_accounts_.insert(owner); }

ClassStatistics ClassTally::Finish() {
  // Must come before `statistics_` is moved out, since Count writes its sums and pupil rows there.
  for (const auto& [pupil, state] : kept_) Count(*state);
  kept_.clear();
  ClassStatistics statistics = std::move(statistics_);
  statistics.shared_accounts.assign(shared_accounts_.begin(), shared_accounts_.end());
  shared_accounts_.clear();
  // Pupils who share a name stay separate rows, in the order they were counted.
  std::stable_sort(statistics.pupils.begin(), statistics.pupils.end(),
                   [](const PupilSummary& a, const PupilSummary& b) { return a.name < b.name; });
  // Counts only exercises that at least one kept pupil has checked.
  statistics.exercises = static_cast<int>(exercises_.size());
  for (auto& [title, exercise] : exercises_) {
    ExerciseSummary row;
    row.title = title;
    row.pupils_tried = exercise.tried;
    row.pupils_passed = exercise.passed;
    row.median_checks_to_pass = Median(std::move(exercise.checks_to_pass));
    if (const ErrorAtLine* error = Commonest(exercise.errors)) {
      row.commonest_error = error->first;
      row.commonest_error_line = error->second;
    }
    statistics.exercise_rows.push_back(std::move(row));
  }
  // A day without checks is a point at zero, not a line drawn over it.
  FillQuietDays(checks_per_day_);
  statistics.checks_per_day.assign(checks_per_day_.begin(), checks_per_day_.end());
  exercises_.clear();
  checks_per_day_.clear();
  return statistics;
}

}  // namespace tavuno
