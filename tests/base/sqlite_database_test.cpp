/*
 * Runs the SQLite wrapper against real files in temporary folders. MakeTable leaves a file with
 * one row, a test changes it through its own connection, and Rows counts through another, so only
 * committed rows are seen. Failures are expected as DatabaseError, whose code, reason and full
 * text are compared. The lock test sets two connections against each other and frees the lock from
 * a second thread.
 */
#include "base/sqlite_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// The row with key 'a' is there for later inserts to collide with. The connection closes on
// return, so no lock is left behind.
void MakeTable(const std::string& path) {
  SqliteDatabase db(path, kCreate);
  db.Execute("CREATE TABLE t(k TEXT PRIMARY KEY, n INTEGER); INSERT INTO t VALUES('a', 1)");
}

// Opens a connection of its own, which cannot see what another one has not committed yet. count(*)
// always gives a row, so -1 would mean that the query itself went wrong.
long long Rows(const std::string& path) {
  const SqliteDatabase db(path, SQLITE_OPEN_READONLY);
  SqliteStatement count = db.Prepare("SELECT count(*) FROM t");
  return count.Step() ? count.Integer(0) : -1;
}

struct ErrorRow {
  const char* what;
  // Gets the database file's path and fails.
  std::function<void(const std::string&)> fail;
  std::string reason;
  // The primary result code: a broken UNIQUE is expected as SQLITE_CONSTRAINT, not as the extended
  // code.
  int code;
};

TEST(SqliteDatabaseTest, EveryFailureNamesTheFileAndSqlitesReason) {
  const ErrorRow rows[] = {
      {"a missing file opened to read",
       [](const std::string& path) { SqliteDatabase(path + ".missing", SQLITE_OPEN_READONLY); },
       "unable to open database file", SQLITE_CANTOPEN},
      {"a file that is no database",
       [](const std::string& path) {
         testing::WriteFile(path, std::string(4096, 'x'));
         // SQLite does not read the file when opening it, so the error comes only with the first
         // statement that needs the schema.
         SqliteDatabase(path, SQLITE_OPEN_READONLY).Prepare("SELECT 1 FROM sqlite_schema");
       },
       "file is not a database", SQLITE_NOTADB},
      {"SQL it cannot read",
       [](const std::string& path) { SqliteDatabase(path, kCreate).Execute("SELEC 1"); },
       "near \"SELEC\": syntax error", SQLITE_ERROR},
      {"a step that breaks a constraint",
       [](const std::string& path) {
         MakeTable(path);
         SqliteDatabase db(path, kCreate);
         SqliteStatement insert = db.Prepare("INSERT INTO t VALUES(?1, ?2)");
         insert.BindText(1, "a");
         insert.BindInteger(2, 2);
         insert.Step();
       },
       "UNIQUE constraint failed: t.k", SQLITE_CONSTRAINT},
      {"a write to a file opened to read",
       [](const std::string& path) {
         MakeTable(path);
         SqliteDatabase(path, SQLITE_OPEN_READONLY).Execute("DELETE FROM t");
       },
       "attempt to write a readonly database", SQLITE_READONLY},
  };
  for (const ErrorRow& row : rows) {
    TempDir dir;
    const std::string path = dir / "record.sqlite3";
    try {
      row.fail(path);
      ADD_FAILURE() << row.what << ": no error";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(error.reason(), row.reason) << row.what;
      EXPECT_EQ(error.code(), row.code) << row.what;
      // Only the row for the missing file opens another name than path.
      const std::string named = row.code == SQLITE_CANTOPEN ? path + ".missing" : path;
      EXPECT_EQ(std::string(error.what()), named + ": " + row.reason) << row.what;
    }
  }
}

TEST(SqliteDatabaseTest, ValuesReadBackAsBound) {
  TempDir dir;
  SqliteDatabase db(dir / "values.sqlite3", kCreate);
  db.Execute("CREATE TABLE v(text TEXT, number INTEGER, absent)");
  SqliteStatement insert = db.Prepare("INSERT INTO v VALUES(?1, ?2, ?3)");
  // The length is given because the text holds a NUL, at which the constructor would otherwise
  // stop: 6 + 1 + 3 + 1 + 1 = 12 bytes.
  const std::string text("打印\0□'\"", 12);
  // 1 << 40 does not fit into 32 bits, so a value cut short on the way would show.
  for (const std::int64_t number : {std::int64_t{-1}, std::int64_t{1} << 40}) {
    // SQLite refuses to bind to a statement that has been stepped until it is reset; on the first
    // round this changes nothing.
    insert.Reset();
    insert.BindText(1, text);
    insert.BindInteger(2, number);
    insert.BindNull(3);
    EXPECT_FALSE(insert.Step());
  }
  SqliteStatement query = db.Prepare("SELECT text, number, absent FROM v ORDER BY rowid");
  ASSERT_TRUE(query.Step());
  EXPECT_EQ(query.Text(0), text);
  EXPECT_EQ(query.Integer(1), -1);
  EXPECT_TRUE(query.IsNull(2));
  // NULL reads as empty text, so only IsNull tells the two apart.
  EXPECT_EQ(query.Text(2), "");
  EXPECT_FALSE(query.IsNull(1));
  ASSERT_TRUE(query.Step());
  EXPECT_EQ(query.Integer(1), std::int64_t{1} << 40);
  EXPECT_FALSE(query.Step());
}

TEST(SqliteDatabaseTest, ATransactionLeftWithoutCommitLeavesNothing) {
  TempDir dir;
  const std::string path = dir / "record.sqlite3";
  MakeTable(path);
  SqliteDatabase db(path, kCreate);
  try {
    SqliteTransaction transaction(db);
    db.Execute("INSERT INTO t VALUES('b', 2)");
    // The key 'a' is already there, so this throws before Commit, and leaving the scope must take
    // 'b' back too.
    db.Execute("INSERT INTO t VALUES('a', 3)");
    transaction.Commit();
    ADD_FAILURE() << "the second insert went in";
  } catch (const DatabaseError&) {
  }
  EXPECT_EQ(Rows(path), 1);
  {
    // No error this time: the scope just ends without Commit, and the row must go all the same.
    SqliteTransaction transaction(db);
    db.Execute("INSERT INTO t VALUES('c', 4)");
  }
  EXPECT_EQ(Rows(path), 1);
  {
    SqliteTransaction transaction(db);
    db.Execute("INSERT INTO t VALUES('d', 5)");
    transaction.Commit();
  }
  EXPECT_EQ(Rows(path), 2);
}

// Another connection's write lock: a writer gives up once its time is up,
// and takes the lock when it comes free within that time.
TEST(SqliteDatabaseTest, ALockHeldElsewhereIsWaitedForUntilTheBusyTimeout) {
  TempDir dir;
  const std::string path = dir / "record.sqlite3";
  MakeTable(path);
  SqliteDatabase holder(path, kCreate);
  // Takes the write lock at once, without writing anything.
  holder.Execute("BEGIN IMMEDIATE");

  SqliteDatabase writer(path, kCreate);
  writer.SetBusyTimeout(1ms);
  try {
    // The constructor itself must fail, which shows that a transaction takes the write lock when
    // it begins and not at its first write.
    SqliteTransaction transaction(writer);
    ADD_FAILURE() << "the lock was taken twice";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.code(), SQLITE_BUSY);
    EXPECT_EQ(std::string(error.what()), path + ": database is locked");
  }

  // Far longer than the 100 ms the lock is held, so a slow machine does not fail the test; the
  // wait ends when the lock comes free.
  writer.SetBusyTimeout(60s);
  std::thread release([&holder] {
    std::this_thread::sleep_for(100ms);
    holder.Execute("COMMIT");
  });
  // An error must be caught here: if it left the test before join, destroying the running thread
  // object would end the whole program.
  try {
    SqliteTransaction transaction(writer);
    writer.Execute("INSERT INTO t VALUES('b', 2)");
    transaction.Commit();
  } catch (const DatabaseError& error) {
    ADD_FAILURE() << error.what();
  }
  release.join();
  EXPECT_EQ(Rows(path), 2);
}

TEST(SqliteDatabaseTest, ACopyHoldsEveryRowAndAFailedOneNamesTheSource) {
  TempDir dir;
  const std::string path = dir / "record.sqlite3";
  MakeTable(path);
  {
    const SqliteDatabase from(path, SQLITE_OPEN_READONLY);
    SqliteDatabase to(dir / "copy.sqlite3", kCreate);
    from.CopyInto(to);
  }
  EXPECT_EQ(Rows(dir / "copy.sqlite3"), 1);

  // A copy into a database opened to read only.
  const SqliteDatabase from(path, SQLITE_OPEN_READONLY);
  const SqliteDatabase to(dir / "copy.sqlite3", SQLITE_OPEN_READONLY);
  try {
    from.CopyInto(to);
    ADD_FAILURE() << "copied into a read-only database";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.code(), SQLITE_READONLY);
    // The target refuses the write, yet the message carries the path of the source and SQLite's
    // general text for the code.
    EXPECT_EQ(std::string(error.what()), path + ": " + sqlite3_errstr(SQLITE_READONLY));
  }
}

}  // namespace
}  // namespace tavuno
