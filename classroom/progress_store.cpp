/*
 * Keeps a pupil's record in an SQLite file. ProgressStore holds one writing connection: its
 * constructor settles the schema version and the tables under a write lock, so SetPupil and Append
 * can rely on them. The Read functions open a short-lived read-only connection of their own
 * instead. SQLite's message is copied into the exception text before a connection is closed or
 * rolled back, because either call may replace it.
 */
#include "classroom/progress_store.h"

#include <memory>

#include "classroom/progress_schema.h"

namespace tavuno {
namespace {

// Long enough for a teacher's report reading the file at the same moment,
// short enough that a stuck lock costs one record, not the pupil's work.
constexpr int kBusyTimeoutMs = 250;

// SQLite leaves the handle null when it had no memory to make one, and then there is no connection
// to ask. Otherwise the message belongs to the latest call on `db`, so call this first after a
// failure.
std::string Reason(sqlite3* db, const std::string& path) {
  return path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement Prepare(sqlite3* db, const char* sql, const std::string& path) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
    throw ProgressStoreError(Reason(db, path));
  return Statement(statement);
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so `text` need not outlive the call. Parameter
// indexes count from 1, while the columns read below count from 0.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// An empty optional becomes NULL, which keeps "no count" apart from a count of 0.
template <typename Value>
void BindOptional(sqlite3_stmt* statement, int index, const std::optional<Value>& value) {
  if (!value) {
    sqlite3_bind_null(statement, index);
  } else if constexpr (std::is_same_v<Value, std::string>) {
    BindText(statement, index, *value);
  } else {
    sqlite3_bind_int64(statement, index, *value);
  }
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// The type is asked first because sqlite3_column_int turns NULL into 0.
std::optional<int> ColumnInt(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int(statement, column);
}

class ReadOnlyDatabase {
 public:
  explicit ReadOnlyDatabase(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      const std::string reason = Reason(db_, path);
      // A failed open may still have allocated a handle, and the destructor doesn't run when the
      // constructor throws, so it is closed here.
      sqlite3_close(db_);
      throw ProgressStoreError(reason);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  }
  ~ReadOnlyDatabase() { sqlite3_close(db_); }
  Statement Query(const char* sql) const { return Prepare(db_, sql, path_); }
  void Step(sqlite3_stmt* statement, int& result) const {
    result = sqlite3_step(statement);
    if (result != SQLITE_ROW && result != SQLITE_DONE) throw ProgressStoreError(Reason(db_, path_));
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

}  // namespace

ProgressStore::ProgressStore(const std::string& path) : path_(path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    const std::string reason = Reason(db_, path);
    sqlite3_close(db_);
    throw ProgressStoreError(reason);
  }
  try {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Takes the write lock before the version is read. Two processes opening a new file at once
    // thus can't both find version 0: the second waits, then reads what the first committed.
    Execute("BEGIN IMMEDIATE");
    int version = 0;
    {
      // The inner scope finalizes this query before the transaction ends.
      Statement query = Prepare(db_, "PRAGMA user_version", path_);
      if (sqlite3_step(query.get()) == SQLITE_ROW) version = sqlite3_column_int(query.get(), 0);
    }
    // With a schema version of 1, a new file reads 0 and gets its tables, a file at 1 is left as
    // it is, and one at 2 is refused.
    if (version > kProgressSchemaVersion) {
      Execute("ROLLBACK");
      throw ProgressStoreError(path_ + ": written by a later Tavuno (record version " +
                               std::to_string(version) + ")");
    }
    if (version < kProgressSchemaVersion) {
      Execute(kProgressSchema);
      Execute(("PRAGMA user_version = " + std::to_string(kProgressSchemaVersion)).c_str());
    }
    Execute("COMMIT");
  } catch (...) {
    // Closing also rolls back a transaction that is still open, so tables half made don't stay in
    // the file.
    sqlite3_close(db_);
    throw;
  }
}

ProgressStore::~ProgressStore() { sqlite3_close(db_); }

void ProgressStore::Execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string reason = Reason(db_, path_);
    // Autocommit is off only inside a transaction. A BEGIN that found the file locked leaves
    // nothing to undo, while a COMMIT that failed may leave its transaction open, which would make
    // the next BEGIN fail.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw ProgressStoreError(reason);
  }
}

// Each key has one row, which a new value replaces. An empty field is skipped, so a value stored
// earlier under that key stays.
void ProgressStore::SetPupil(const PupilIdentity& pupil) {
  Execute("BEGIN IMMEDIATE");
  Statement insert = Prepare(db_, "INSERT OR REPLACE INTO pupil(key, value) VALUES(?1, ?2)", path_);
  const std::pair<const char*, const std::string*> rows[] = {
      {"account", &pupil.account}, {"student_id", &pupil.student_id}, {"name", &pupil.name}};
  for (const auto& [key, value] : rows) {
    if (value->empty()) continue;
    sqlite3_reset(insert.get());
    sqlite3_bind_text(insert.get(), 1, key, -1, SQLITE_STATIC);
    BindText(insert.get(), 2, *value);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) {
      const std::string reason = Reason(db_, path_);
      Execute("ROLLBACK");
      throw ProgressStoreError(reason);
    }
  }
  insert.reset();
  Execute("COMMIT");
}

// A row that fails to insert rolls back the whole batch, including the rows before it, so none of
// these events is stored.
void ProgressStore::Append(const std::vector<ProgressEvent>& events) {
  if (events.empty()) return;
  Execute("BEGIN IMMEDIATE");
  Statement insert = Prepare(db_,
                             "INSERT INTO events(time_utc, exercise, kind, detail, count, total, "
                             "error_type, error_line) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                             path_);
  for (const ProgressEvent& event : events) {
    // A stepped statement must be reset before it takes new values. Reset keeps the old bindings,
    // so all eight are bound again, NULLs included; otherwise an event without a count would
    // inherit the previous one's.
    sqlite3_reset(insert.get());
    BindText(insert.get(), 1, event.time_utc);
    BindText(insert.get(), 2, event.exercise);
    BindText(insert.get(), 3, event.kind);
    BindText(insert.get(), 4, event.detail);
    BindOptional(insert.get(), 5, event.count);
    BindOptional(insert.get(), 6, event.total);
    BindOptional(insert.get(), 7, event.error_type);
    BindOptional(insert.get(), 8, event.error_line);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) {
      const std::string reason = Reason(db_, path_);
      insert.reset();
      Execute("ROLLBACK");
      throw ProgressStoreError(reason);
    }
  }
  insert.reset();
  Execute("COMMIT");
}

void ProgressStore::CopyInto(sqlite3* destination) const {
  BackupDatabase(db_, destination, path_);
}

// Replaces whatever `to` held. `what` only names the record in error messages.
void BackupDatabase(sqlite3* from, sqlite3* to, const std::string& what) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) throw ProgressStoreError(what + ": " + sqlite3_errmsg(to));
  // Every page in one step: the copy is one consistent state of the record.
  const int stepped = sqlite3_backup_step(backup, -1);
  // Finish releases the backup object, so it is called even when the step failed.
  const int finished = sqlite3_backup_finish(backup);
  // Both results are needed: when a lock stops the step with SQLITE_BUSY, finish can still return
  // SQLITE_OK although the copy is incomplete. The step's error is reported first, being the
  // earlier one.
  if (stepped != SQLITE_DONE || finished != SQLITE_OK)
    throw ProgressStoreError(what + ": " +
                             sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished));
}

std::vector<ProgressEvent> ReadProgressEvents(const std::string& path) {
  // Opened without the create flag, so a missing file throws instead of appearing as an empty
  // record. Declared before the query, so that the statement is finalized before the connection
  // closes.
  const ReadOnlyDatabase db(path);
  Statement query = db.Query(
      "SELECT time_utc, exercise, kind, detail, count, total, error_type, error_line "
      "FROM events ORDER BY id");
  std::vector<ProgressEvent> events;
  int result = 0;
  for (db.Step(query.get(), result); result == SQLITE_ROW; db.Step(query.get(), result)) {
    ProgressEvent event;
    event.time_utc = ColumnText(query.get(), 0);
    event.exercise = ColumnText(query.get(), 1);
    event.kind = ColumnText(query.get(), 2);
    event.detail = ColumnText(query.get(), 3);
    event.count = ColumnInt(query.get(), 4);
    event.total = ColumnInt(query.get(), 5);
    // ColumnText turns NULL into "", so NULL is tested here to leave error_type unset for events
    // without an error.
    if (sqlite3_column_type(query.get(), 6) != SQLITE_NULL)
      event.error_type = ColumnText(query.get(), 6);
    event.error_line = ColumnInt(query.get(), 7);
    events.push_back(std::move(event));
  }
  return events;
}

// A key without a row leaves its field empty, and a key not listed here is ignored.
PupilIdentity ReadPupilIdentity(const std::string& path) {
  const ReadOnlyDatabase db(path);
  Statement query = db.Query("SELECT key, value FROM pupil");
  PupilIdentity pupil;
  int result = 0;
  for (db.Step(query.get(), result); result == SQLITE_ROW; db.Step(query.get(), result)) {
    const std::string key = ColumnText(query.get(), 0);
    std::string value = ColumnText(query.get(), 1);
    if (key == "account") pupil.account = std::move(value);
    if (key == "student_id") pupil.student_id = std::move(value);
    if (key == "name") pupil.name = std::move(value);
  }
  return pupil;
}

}  // namespace tavuno
