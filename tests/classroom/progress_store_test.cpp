#include "classroom/progress_store.h"

#include <gtest/gtest.h>

#include "classroom/progress_schema.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using testing::TempDir;

std::string PragmaText(const std::string& path, const std::string& pragma) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, ("PRAGMA " + pragma).c_str(), -1, &query, nullptr);
  std::string value;
  if (sqlite3_step(query) == SQLITE_ROW)
    value = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
  sqlite3_finalize(query);
  sqlite3_close(db);
  return value;
}

ProgressEvent Stamped(ProgressEvent event, const char* time) {
  event.time_utc = time;
  return event;
}

TEST(ProgressStoreTest, EveryKindOfEventReadsBackAsWritten) {
  TempDir dir;
  const std::string path = dir / "progress.sqlite3";
  const std::vector<ProgressEvent> events = {
      Stamped(LoadedEvent("九九乘法表"), "2026-12-15T19:48:44Z"),
      Stamped(BlanksEvent("九九乘法表", "digits", 7), "2026-12-15T19:48:50Z"),
      Stamped(BlanksEvent("九九乘法表", "keywords", 3), "2026-12-15T19:48:51Z"),
      Stamped(FilledEvent("九九乘法表", 2, 5), "2026-12-15T19:49:02Z"),
      Stamped(CheckEvent("九九乘法表", "same"), "2026-12-15T19:50:00Z"),
      Stamped(CheckEvent("九九乘法表", "different"), "2026-12-15T19:50:01Z"),
      Stamped(CheckErrorEvent("九九乘法表", "NameError", 4), "2026-12-15T19:50:02Z"),
      Stamped(CheckErrorEvent("", "SyntaxError", 0), "2026-12-15T19:50:03Z"),
      Stamped(CheckEvent("猜数字", "time_limit"), "2026-12-15T19:50:04Z"),
      Stamped(CheckEvent("猜数字", "no_reference"), "2026-12-15T19:50:05Z"),
      Stamped(CheckEvent("猜数字", "not_run"), "2026-12-15T19:50:06Z"),
      Stamped(AiAnswerEvent("画正方形"), "2026-12-15T19:51:00Z"),
  };
  {
    ProgressStore store(path);
    store.SetPupil({"pupil1", "", ""});
    // The twelve events go in as five and then seven, so the comparison below also shows that a
    // second Append adds after the first and keeps the order.
    store.Append({events.begin(), events.begin() + 5});
    store.Append({events.begin() + 5, events.end()});
  }
  EXPECT_EQ(ReadProgressEvents(path), events);
  EXPECT_EQ(ReadPupilIdentity(path).account, "pupil1");
  // An error from no line of the pupil's program has no line.
  EXPECT_FALSE(ReadProgressEvents(path)[7].error_line.has_value());
  EXPECT_EQ(PragmaText(path, "user_version"), std::to_string(kProgressSchemaVersion));
  // The record may lie on NFS, where WAL's shared memory does not work.
  EXPECT_EQ(PragmaText(path, "journal_mode"), "delete");
}

TEST(ProgressStoreTest, ReopeningKeepsTheRecordAndThePupil) {
  TempDir dir;
  const std::string path = dir / "progress.sqlite3";
  {
    ProgressStore store(path);
    store.SetPupil({"shared", "S2026a01", "王小明"});
    store.Append({Stamped(LoadedEvent("你好"), "2026-12-15T08:00:00Z")});
  }
  {
    // SetPupil is not called this time, so the identity read below must have survived in the file.
    ProgressStore store(path);
    store.Append({Stamped(AiAnswerEvent("你好"), "2026-12-15T08:01:00Z")});
  }
  EXPECT_EQ(ReadProgressEvents(path).size(), 2u);
  const PupilIdentity pupil = ReadPupilIdentity(path);
  EXPECT_EQ(pupil.student_id, "S2026a01");
  EXPECT_EQ(pupil.name, "王小明");
}

TEST(ProgressStoreTest, RecordOfALaterVersionIsLeftAlone) {
  TempDir dir;
  const std::string path = dir / "progress.sqlite3";
  {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE events(x); PRAGMA user_version = 9", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  // The braces matter: as a statement, ProgressStore(path) would declare a variable named path and
  // not open this file.
  EXPECT_THROW(ProgressStore{path}, ProgressStoreError);
  // Throwing is not enough; the version must still be 9, so the refusal comes before the store
  // writes its own.
  EXPECT_EQ(PragmaText(path, "user_version"), "9");
}

TEST(ProgressStoreTest, ANonDatabaseFileIsAnError) {
  TempDir dir;
  const std::string path = dir / "progress.sqlite3";
  // SQLite opens a file without reading its header, so the fault shows only at the first
  // statement, and both the store and the reader must turn that into their error.
  testing::WriteFile(path, std::string(4096, 'x'));
  EXPECT_THROW(ProgressStore{path}, ProgressStoreError);
  EXPECT_THROW(ReadProgressEvents(path), ProgressStoreError);
}

}  // namespace
}  // namespace tavuno
