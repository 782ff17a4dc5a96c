#include "base/sqlite_database.h"

namespace tavuno {

bool SqliteStatement::Step() {
  const int result = sqlite3_step(statement_.get());
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  database_->Fail();
}

void SqliteStatement::BindText(int index, std::string_view text) {
  sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void SqliteStatement::BindInteger(int index, std::int64_t number) {
  sqlite3_bind_int64(statement_.get(), index, number);
}

void SqliteStatement::BindNull(int index) { sqlite3_bind_null(statement_.get(), index); }

std::string_view SqliteStatement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column))};
}

std::int64_t SqliteStatement::Integer(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

SqliteDatabase::SqliteDatabase(const std::string& path, int flags) : name_(path) {
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) == SQLITE_OK) return;
  // Without a connection SQLite could not even allocate one.
  const DatabaseError error(name_, db_ ? sqlite3_errmsg(db_) : "out of memory",
                            db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM);
  Close();
  throw error;
}

void SqliteDatabase::SetBusyTimeout(std::chrono::milliseconds wait) {
  sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
}

void SqliteDatabase::Execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
}

SqliteStatement SqliteDatabase::Prepare(const char* sql) const {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Fail();
  return SqliteStatement(*this, statement);
}

void SqliteDatabase::CopyInto(const SqliteDatabase& destination) const {
  sqlite3_backup* backup = sqlite3_backup_init(destination.db_, "main", db_, "main");
  if (!backup) {
    throw DatabaseError(name_, sqlite3_errmsg(destination.db_), sqlite3_errcode(destination.db_));
  }
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
    const int failed = stepped != SQLITE_DONE ? stepped : finished;
    throw DatabaseError(name_, sqlite3_errstr(failed), failed);
  }
}

void SqliteDatabase::Close() {
  sqlite3_close(db_);
  db_ = nullptr;
}

void SqliteDatabase::Fail() const {
  throw DatabaseError(name_, sqlite3_errmsg(db_), sqlite3_errcode(db_));
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
  database_.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  // A failed COMMIT may already have ended the transaction.
  if (open_ && !sqlite3_get_autocommit(database_.get())) {
    sqlite3_exec(database_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void SqliteTransaction::Commit() {
  database_.Execute("COMMIT");
  open_ = false;
}

}  // namespace tavuno
