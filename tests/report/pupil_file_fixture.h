/*
 * Builds SQLite record files for the report tests. WritePupil creates the tables from the
 * program's own schema, then adds the key and value pairs about the pupil and one row per Event,
 * all rows in one transaction.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "classroom/progress_schema.h"

namespace tavuno::testing {

// Holds borrowed pointers, so the strings must outlive the WritePupil call; string literals do.
struct Event {
  const char* time_utc;
  const char* exercise;
  const char* kind;
  const char* detail = "";
  const char* error_type = nullptr;
  int error_line = 0;
};

// A pupil's file as the hand-in leaves it.
inline void WritePupil(const std::string& path,
                       const std::vector<std::pair<const char*, std::string>>& pupil,
                       const std::vector<Event>& events) {
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(database, kProgressSchema, nullptr, nullptr, nullptr), SQLITE_OK);
  // Without a transaction SQLite would commit each insert on its own, which is slow for a test
  // that writes thousands of events.
  sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(database, "INSERT INTO pupil VALUES (?, ?)", -1, &insert, nullptr);
  for (const auto& [key, value] : pupil) {
    sqlite3_bind_text(insert, 1, key, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  // The same variable takes the next statement, so this one has to be finalized first.
  sqlite3_finalize(insert);
  sqlite3_prepare_v2(database,
                     "INSERT INTO events (time_utc, exercise, kind, detail, error_type, error_line)"
                     " VALUES (?, ?, ?, ?, ?, ?)",
                     -1, &insert, nullptr);
  for (const Event& event : events) {
    sqlite3_bind_text(insert, 1, event.time_utc, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, event.exercise, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, event.kind, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, event.detail, -1, SQLITE_STATIC);
    // error_line is stored just when error_type is set; otherwise both columns become NULL.
    if (event.error_type) {
      sqlite3_bind_text(insert, 5, event.error_type, -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 6, event.error_line);
    } else {
      // sqlite3_reset keeps old bindings, so without these an event following one with an error
      // would inherit its type and line.
      sqlite3_bind_null(insert, 5);
      sqlite3_bind_null(insert, 6);
    }
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(database);
}

}  // namespace tavuno::testing
