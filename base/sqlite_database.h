#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavuno {

// A database file that could not be opened, read, written or put in its
// place. The message names the file and the reason.
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& message) : DatabaseError(message, {}, 0) {}
  // `code` is SQLite's result code, 0 when the reason is not SQLite's.
  DatabaseError(const std::string& name, std::string reason, int code)
      : std::runtime_error(name.empty()     ? reason
                           : reason.empty() ? name
                                            : name + ": " + reason),
        reason_(std::move(reason)),
        code_(code) {}

  // The reason alone, without the file's name.
  const std::string& reason() const { return reason_; }
  int code() const { return code_; }

 private:
  std::string reason_;
  int code_;
};

class SqliteDatabase;

// One prepared statement, finalized with the object. Columns are read
// between a Step() that returned true and the next Step() or Reset().
class SqliteStatement {
 public:
  // True with a row to read, false when the statement is done; throws
  // DatabaseError.
  bool Step();
  // For the next round of bindings.
  void Reset() { sqlite3_reset(statement_.get()); }

  // Parameters count from 1, as in the SQL's ?1.
  void BindText(int index, std::string_view text);
  void BindInteger(int index, std::int64_t number);
  void BindNull(int index);

  // Columns count from 0. A NULL reads as empty text or 0.
  std::string_view Text(int column) const;
  std::int64_t Integer(int column) const;
  bool IsNull(int column) const;

 private:
  friend class SqliteDatabase;
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  SqliteStatement(const SqliteDatabase& database, sqlite3_stmt* statement)
      : database_(&database), statement_(statement) {}

  const SqliteDatabase* database_;
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

// One open SQLite connection, closed with the object. Every failure throws
// DatabaseError naming the file and SQLite's reason.
class SqliteDatabase {
 public:
  // `flags` are sqlite3_open_v2's (SQLITE_OPEN_READONLY, ...).
  SqliteDatabase(const std::string& path, int flags);
  ~SqliteDatabase() { Close(); }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // How long a lock that another connection holds is waited for before a
  // statement gives up with "database is locked".
  void SetBusyTimeout(std::chrono::milliseconds wait);
  // Runs one or more statements that return nothing to read.
  void Execute(const char* sql);
  SqliteStatement Prepare(const char* sql) const;
  // Copies every page into `destination` in one step, so that the copy is
  // one consistent state of this database. Errors name this database.
  void CopyInto(const SqliteDatabase& destination) const;
  // Closes the connection before the object ends, as before renaming the
  // file.
  void Close();

  // The connection itself, for what is set only once (sqlite3_db_config,
  // sqlite3_limit, sqlite3_deserialize and the like).
  sqlite3* get() const { return db_; }
  const std::string& Name() const { return name_; }
  // Throws SQLite's last error of this connection.
  [[noreturn]] void Fail() const;

 private:
  std::string name_;
  sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE when made: the write lock is taken at once, so a writer
// waits for it here rather than half-way. Rolled back when the scope ends
// without Commit(), also when an exception leaves it.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& database);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  void Commit();

 private:
  SqliteDatabase& database_;
  bool open_ = true;
};

}  // namespace tavuno
