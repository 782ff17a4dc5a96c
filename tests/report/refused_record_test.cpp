// Records that are not what Tavuno writes: each is named with its reason and
// costs the report no more than its limits allow.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "classroom/progress_schema.h"
#include "report/class_tally.h"
#include "report/progress_reader.h"
#include "tests/report/pupil_file_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

// Puts unacceptable files into a temporary class folder and checks that the report lists each
// under skipped with the right reason. The fixture's Report runs ReadClassProgress into a fresh
// ClassTally and returns what Finish gives, so one test can read the same folder again under other
// limits. The tests cover foreign schemas, things that are not database files, and files over the
// size or time limit. Good records are read as well, to show that a refusal does not spill over.
constexpr char kOurPupilTable[] = "CREATE TABLE pupil(key TEXT PRIMARY KEY, value TEXT NOT NULL);";

// A file holding exactly `sql`.
void WriteDatabase(const std::string& path, const std::string& sql) {
  // Adds no schema of its own, so a row can leave out or alter the tables.
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(database);
  sqlite3_close(database);
}

class RefusedRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(progress_); }

  // Without an argument the reader's default limits apply.
  ClassStatistics Report(const RecordReadLimits& limits = {}) {
    ClassTally tally;
    ReadClassProgress(class_.path().string(), tally, limits);
    return tally.Finish();
  }

  testing::TempDir class_;
  const std::string progress_ = class_ / "progress";
};

TEST_F(RefusedRecordTest, OnlyOurSchemaIsRead) {
  struct Row {
    const char* what;
    std::string sql;
    std::string reason;
  };
  const std::string ours = kProgressSchema;
  // Reading rows from the endless view would not finish by itself, so the schema has to be judged
  // before its events are fetched. It yields two complaints, an unexpected view and a missing
  // table, because a view named events does not stand in for the table. Setting user_version in
  // the row without tables makes SQLite write a real database header; otherwise the file would
  // stay empty.
  const std::vector<Row> rows = {
      {"events a view without end",
       std::string(kOurPupilTable) +
           "CREATE VIEW events AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r)"
           " SELECT n AS id, '2026-12-14T01:00:00Z' AS time_utc, 'x' AS exercise,"
           " 'check' AS kind, 'same' AS detail, NULL AS error_type, 0 AS error_line FROM r;",
       "不是 Tavuno 写的学习记录（视图 events、缺少表 events）"},
      {"a trigger", ours + "CREATE TRIGGER noise AFTER INSERT ON events BEGIN SELECT 1; END;",
       "不是 Tavuno 写的学习记录（触发器 noise）"},
      {"another table", ours + "CREATE TABLE extra(x);", "不是 Tavuno 写的学习记录（表 extra）"},
      {"another index", ours + "CREATE INDEX by_kind ON events(kind);",
       "不是 Tavuno 写的学习记录（索引 by_kind）"},
      {"events of another shape",
       std::string(kOurPupilTable) + "CREATE TABLE events(id INTEGER PRIMARY KEY, time_utc);",
       "不是 Tavuno 写的学习记录（表 events 的结构不对）"},
      {"no tables at all", "PRAGMA user_version = 1;",
       "不是 Tavuno 写的学习记录（缺少表 events、缺少表 pupil）"},
      {"a later Tavuno", ours + "PRAGMA user_version = 2;",
       "由更新版本的 Tavuno 写成，请先更新这台电脑上的 Tavuno"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts from an empty folder, or the files of the row before would still be there.
    std::filesystem::remove_all(progress_);
    std::filesystem::create_directories(progress_);
    WriteDatabase(progress_ + "/a.sqlite3", row.sql);
    // A valid neighbour with one check, read after the refused file if files go by name.
    testing::WritePupil(progress_ + "/b.sqlite3", {},
                        {{"2026-12-14T01:00:00Z", "x", "check", "same"}});
    const ClassStatistics statistics = Report();
    ASSERT_EQ(statistics.skipped.size(), 1u);
    EXPECT_EQ(statistics.skipped[0].file, "a.sqlite3");
    EXPECT_EQ(statistics.skipped[0].reason, row.reason);
    // The other pupil still counts.
    EXPECT_EQ(statistics.pupils.size(), 1u);
    EXPECT_EQ(statistics.checks, 1);
  }
}

TEST_F(RefusedRecordTest, WhatIsNoRecordFileIsNamed) {
  // Holds no events and no claims, yet still counts as one pupil below.
  testing::WritePupil(progress_ + "/real.sqlite3", {}, {});
  // Opening a FIFO for reading normally blocks until a writer comes, so a reader that opened it
  // blindly could hang here.
  ASSERT_EQ(::mkfifo((progress_ + "/fifo.sqlite3").c_str(), 0644), 0);
  // The target is a good record in the same folder; following the link would read it twice.
  std::filesystem::create_symlink(progress_ + "/real.sqlite3", progress_ + "/link.sqlite3");
  // SQLite itself takes a zero-byte file for an empty database, but the reason expected here
  // differs from the one for a database without tables.
  testing::WriteFile(progress_ + "/empty.sqlite3", "");
  const ClassStatistics statistics = Report();
  ASSERT_EQ(statistics.skipped.size(), 3u);
  // The fixed indexes require the skipped files to come in order of name.
  EXPECT_EQ(statistics.skipped[0].file, "empty.sqlite3");
  EXPECT_EQ(statistics.skipped[0].reason, "无法读取（file is not a database）");
  EXPECT_EQ(statistics.skipped[1].file, "fifo.sqlite3");
  EXPECT_EQ(statistics.skipped[1].reason, "不是普通文件");
  EXPECT_EQ(statistics.skipped[2].file, "link.sqlite3");
  EXPECT_EQ(statistics.skipped[2].reason, "不是普通文件");
  EXPECT_EQ(statistics.pupils.size(), 1u);
}

TEST_F(RefusedRecordTest, AFileBeyondItsLimitsIsNamedAndCountsNothing) {
  std::vector<testing::Event> events(5000, {"2026-12-14T01:00:00Z", "x", "check", "different"});
  testing::WritePupil(progress_ + "/big.sqlite3", {}, events);
  const auto size = std::filesystem::file_size(progress_ + "/big.sqlite3");

  RecordReadLimits small;
  // One byte under the real size, so the file is just over the limit.
  small.largest_file = size - 1;
  ClassStatistics statistics = Report(small);
  ASSERT_EQ(statistics.skipped.size(), 1u);
  // Only the start is compared, because the rest of the message is not fixed here.
  EXPECT_TRUE(statistics.skipped[0].reason.starts_with("文件太大（"))
      << statistics.skipped[0].reason;
  EXPECT_TRUE(statistics.pupils.empty());

  RecordReadLimits hasty;
  // With no time allowed the read breaks off unfinished, and the events read up to then must not
  // reach the totals.
  hasty.longest_read = std::chrono::milliseconds(0);
  statistics = Report(hasty);
  ASSERT_EQ(statistics.skipped.size(), 1u);
  EXPECT_EQ(statistics.skipped[0].reason, "读取超过 0 秒，没有读完");
  EXPECT_TRUE(statistics.pupils.empty());
  EXPECT_EQ(statistics.checks, 0);

  // The same file is read in full under the default limits, so the refusals above came from the
  // limits and not from its content.
  EXPECT_EQ(Report().checks, 5000);
}

}  // namespace
}  // namespace tavuno
