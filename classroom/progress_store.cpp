/*
 * Keeps a pupil's work in an SQLite file: a table of events and a key/value table saying whose
 * they are. The constructor opens the file and settles its schema version; later writes share that
 * connection, with one transaction per call. The two readers open the path read-only on a
 * connection of their own and skip the version check, so the tables must already exist.
 */
#include "classroom/progress_store.h"

#include <chrono>
#include <optional>

#include "classroom/progress_schema.h"

namespace tavuno {
namespace {

// Long enough for a teacher's report reading the file at the same moment,
// short enough that a stuck lock costs one record, not the pupil's work.
constexpr std::chrono::milliseconds kBusyTimeout{250};

void BindOptional(SqliteStatement& statement, int index, const std::optional<std::string>& text) {
  if (text) {
    statement.BindText(index, *text);
  } else {
    statement.BindNull(index);
  }
}

void BindOptional(SqliteStatement& statement, int index, const std::optional<int>& number) {
  if (number) {
    statement.BindInteger(index, *number);
  } else {
    statement.BindNull(index);
  }
}

// Tests for NULL first, so that a number left out stays apart from a stored 0.
std::optional<int> OptionalInteger(const SqliteStatement& statement, int column) {
  if (statement.IsNull(column)) return std::nullopt;
  return static_cast<int>(statement.Integer(column));
}

}  // namespace

ProgressStore::ProgressStore(const std::string& path)
    : db_(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
  db_.SetBusyTimeout(kBusyTimeout);
  // The version check, the tables and the new version number share one transaction, so another
  // process does not see the tables without their number.
  SqliteTransaction transaction(db_);
  int version = 0;
  {
    // A new file reports 0. The inner scope ends the query before the schema is changed.
    SqliteStatement query = db_.Prepare("PRAGMA user_version");
    if (query.Step()) version = static_cast<int>(query.Integer(0));
  }
  if (version > kProgressSchemaVersion) {
    throw ProgressStoreError(path + ": written by a later Tavuno (record version " +
                             std::to_string(version) + ")");
  }
  // Runs for any lower version, not just a new file, so raising the version needs a schema script
  // that copes with tables already there.
  if (version < kProgressSchemaVersion) {
    db_.Execute(kProgressSchema);
    db_.Execute(("PRAGMA user_version = " + std::to_string(kProgressSchemaVersion)).c_str());
  }
  transaction.Commit();
}

void ProgressStore::SetPupil(const PupilIdentity& pupil) {
  SqliteTransaction transaction(db_);
  SqliteStatement insert = db_.Prepare("INSERT OR REPLACE INTO pupil(key, value) VALUES(?1, ?2)");
  const std::pair<const char*, const std::string*> rows[] = {
      {"account", &pupil.account}, {"student_id", &pupil.student_id}, {"name", &pupil.name}};
  for (const auto& [key, value] : rows) {
    // An empty field is skipped, not stored: an earlier value under that key stays, so this call
    // cannot clear one.
    if (value->empty()) continue;
    // SQLite refuses new bindings on a stepped statement until it is reset.
    insert.Reset();
    insert.BindText(1, key);
    insert.BindText(2, *value);
    insert.Step();
  }
  transaction.Commit();
}

void ProgressStore::Append(const std::vector<ProgressEvent>& events) {
  if (events.empty()) return;
  SqliteTransaction transaction(db_);
  SqliteStatement insert = db_.Prepare(
      "INSERT INTO events(time_utc, exercise, kind, detail, count, total, error_type, error_line) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  for (const ProgressEvent& event : events) {
    insert.Reset();
    insert.BindText(1, event.time_utc);
    insert.BindText(2, event.exercise);
    insert.BindText(3, event.kind);
    insert.BindText(4, event.detail);
    BindOptional(insert, 5, event.count);
    BindOptional(insert, 6, event.total);
    BindOptional(insert, 7, event.error_type);
    BindOptional(insert, 8, event.error_line);
    insert.Step();
  }
  transaction.Commit();
}

std::vector<ProgressEvent> ReadProgressEvents(const std::string& path) {
  SqliteDatabase db(path, SQLITE_OPEN_READONLY);
  db.SetBusyTimeout(kBusyTimeout);
  // Ordered by id, not time_utc, so a clock set back between events does not shuffle them.
  SqliteStatement query = db.Prepare(
      "SELECT time_utc, exercise, kind, detail, count, total, error_type, error_line "
      "FROM events ORDER BY id");
  std::vector<ProgressEvent> events;
  while (query.Step()) {
    ProgressEvent event;
    event.time_utc = query.Text(0);
    event.exercise = query.Text(1);
    event.kind = query.Text(2);
    event.detail = query.Text(3);
    event.count = OptionalInteger(query, 4);
    event.total = OptionalInteger(query, 5);
    if (!query.IsNull(6)) event.error_type = std::string(query.Text(6));
    event.error_line = OptionalInteger(query, 7);
    events.push_back(std::move(event));
  }
  return events;
}

PupilIdentity ReadPupilIdentity(const std::string& path) {
  SqliteDatabase db(path, SQLITE_OPEN_READONLY);
  db.SetBusyTimeout(kBusyTimeout);
  SqliteStatement query = db.Prepare("SELECT key, value FROM pupil");
  PupilIdentity pupil;
  while (query.Step()) {
    // Column text lasts only until the next Step, so the view is used up within this pass. Unknown
    // keys are passed over, and a missing one leaves its field empty.
    const std::string_view key = query.Text(0);
    if (key == "account") pupil.account = query.Text(1);
    if (key == "student_id") pupil.student_id = query.Text(1);
    if (key == "name") pupil.name = query.Text(1);
  }
  return pupil;
}

}  // namespace tavuno
