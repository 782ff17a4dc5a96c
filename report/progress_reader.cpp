#include "report/progress_reader.h"

#include <dirent.h>
#include <sqlite3.h>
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

class Statement {
 public:
  Statement(const RecordSnapshot& record, const char* sql) : record_(record) {
    if (sqlite3_prepare_v2(record.Database(), sql, -1, &statement_, nullptr) != SQLITE_OK) {
      throw RecordRefused(record.FailureReason());
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw RecordRefused(record_.FailureReason());
  }
  std::string_view Text(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string_view(text, sqlite3_column_bytes(statement_, column))
                : std::string_view();
  }
  int Integer(int column) { return sqlite3_column_int(statement_, column); }

 private:
  const RecordSnapshot& record_;
  sqlite3_stmt* statement_ = nullptr;
};

RecordClaims Claims(const RecordSnapshot& record) {
  RecordClaims claims;
  Statement pupil(record, "SELECT key, value FROM pupil");
  while (pupil.Step()) {
    const std::string_view key = pupil.Text(0);
    if (key == "account") claims.account = pupil.Text(1);
    if (key == "student_id") claims.student_id = pupil.Text(1);
    if (key == "name") claims.name = pupil.Text(1);
  }
  return claims;
}

void ReadPupil(const std::string& path, const std::string& file_name,
               const RecordReadLimits& limits, ClassTally& tally) {
  const RecordSnapshot record(path, limits);
  if (const auto foreign = ForeignSchema(record.Database())) throw RecordRefused(*foreign);
  const struct stat& status = record.Status();
  const RecordAttribution attribution =
      AttributeRecord(status.st_uid, AccountName(status.st_uid), Claims(record));
  if (!attribution.suspect.empty()) {
    tally.Suspect(file_name, attribution.suspect);
    return;
  }
  tally.BeginPupil({attribution.pupil, attribution.display_name, file_name, status.st_mtim});
  try {
    Statement checks(record,
                     "SELECT time_utc, exercise, detail, error_type, error_line FROM events "
                     "WHERE kind = 'check' ORDER BY id");
    while (checks.Step()) {
      tally.AddEvent({checks.Text(0), checks.Text(1), "check", checks.Text(2), checks.Text(3),
                      checks.Integer(4)});
    }
    Statement last(record, "SELECT max(time_utc) FROM events");
    if (last.Step()) tally.SetLastActive(last.Text(0));
  } catch (...) {
    tally.AbandonPupil();
    throw;
  }
  tally.EndPupil();
  if (attribution.shared_account) tally.NoteSharedAccount(attribution.owner);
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
