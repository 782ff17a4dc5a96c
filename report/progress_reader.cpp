/*
 * Feeds a class folder's record files to a ClassTally one at a time. ReadClassProgress collects
 * and sorts the names, ReadPupil opens a RecordSnapshot for each, and TallyRecord checks the
 * schema, then the owner, and only then adds events. A failure inside one file travels up as
 * RecordRefused and ends in ClassTally::Skip, so the loop goes on with the next name.
 */
#include "report/progress_reader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "report/record_owner.h"
#include "report/record_schema.h"

namespace tavuno {
namespace {

constexpr std::string_view kExtension = ".sqlite3";

// A key without a row leaves its field empty, which AttributeRecord takes as no claim; should a
// key come twice, the row read last wins.
RecordClaims Claims(const SqliteDatabase& record) {
  RecordClaims claims;
  SqliteStatement pupil = record.Prepare("SELECT key, value FROM pupil");
  while (pupil.Step()) {
    const std::string_view key = pupil.Text(0);
    if (key == "account") claims.account = pupil.Text(1);
    if (key == "student_id") claims.student_id = pupil.Text(1);
    if (key == "name") claims.name = pupil.Text(1);
  }
  return claims;
}

void TallyRecord(const RecordSnapshot& record, const std::string& file_name, ClassTally& tally) {
  const SqliteDatabase& database = record.Database();
  if (const auto foreign = ForeignSchema(database)) throw RecordRefused(*foreign);
  const struct stat& status = record.Status();
  const RecordAttribution attribution =
      AttributeRecord(status.st_uid, AccountName(status.st_uid), Claims(database));
  // Returns before BeginPupil, so a suspect file leaves no open pupil behind.
  if (!attribution.suspect.empty()) {
    tally.Suspect(file_name, attribution.suspect);
    return;
  }
  tally.BeginPupil({attribution.pupil, attribution.display_name, file_name, status.st_mtim});
  // From BeginPupil on, whatever is thrown must close the pupil again, or the events added so far
  // would stay open when the next file begins.
  try {
    SqliteStatement checks = database.Prepare(
        "SELECT time_utc, exercise, detail, error_type, error_line FROM events "
        "WHERE kind = 'check' ORDER BY id");
    while (checks.Step()) {
      tally.AddEvent({checks.Text(0), checks.Text(1), "check", checks.Text(2), checks.Text(3),
                      static_cast<int>(checks.Integer(4))});
    }
    // Looks at events of every kind, not just checks. Comparing the times as text gives the latest
    // because they are written year first in a fixed width.
    SqliteStatement last = database.Prepare("SELECT max(time_utc) FROM events");
    if (last.Step()) tally.SetLastActive(last.Text(0));
  } catch (...) {
    tally.AbandonPupil();
    throw;
  }
  tally.EndPupil();
  // Noted only after EndPupil, so a file that failed half-way does not mark its owner as shared.
  if (attribution.shared_account) tally.NoteSharedAccount(attribution.owner);
}

void ReadPupil(const std::string& path, const std::string& file_name,
               const RecordReadLimits& limits, ClassTally& tally) {
  // Stays outside the try: opening already throws RecordRefused, and FailureReason below needs the
  // finished snapshot.
  const RecordSnapshot record(path, limits);
  try {
    TallyRecord(record, file_name, tally);
  } catch (const DatabaseError& error) {
    throw RecordRefused(record.FailureReason(error));
  }
}

}  // namespace

void ReadClassProgress(const std::string& class_folder, ClassTally& tally,
                       const RecordReadLimits& limits) {
  const std::string folder = class_folder + "/progress";
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) {
    throw AppError("无法读取学习记录文件夹 " + folder + "：" + std::strerror(errno));
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with('.') || !name.ends_with(kExtension) || name == kExtension) continue;
    // Copied, because the next readdir may overwrite the entry that `name` points into.
    names.emplace_back(name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    try {
      ReadPupil(folder + "/" + name, name, limits, tally);
    } catch (const RecordRefused& refused) {
      tally.Skip(name, refused.reason());
    }
  }
}

}  // namespace tavuno
