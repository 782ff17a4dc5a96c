#pragma once

namespace tavuno {

// The version the schema below carries in PRAGMA user_version; a later
// version of Tavuno that changes the tables raises it and migrates older
// files.
inline constexpr int kProgressSchemaVersion = 1;

// A pupil's record: who the pupil is, and one row per event.
//   pupil:  'account', 'student_id', 'name'.
//   events: time_utc like '2026-12-15T19:48:44Z'; exercise is the title, ''
//           when none; kind is 'loaded', 'blanks', 'filled', 'check' or
//           'ai_answer'. detail: for blanks 'digits', 'letters' or
//           'keywords'; for a check 'same', 'different', 'error',
//           'time_limit', 'no_reference' or 'not_run'. count: blanks made, or
//           the lines filled in right; total: the lines to fill. error_type
//           and error_line: for a check that ended in an error, Python's
//           error and its line in the pupil's program.
inline constexpr char kProgressSchema[] = R"sql(PRAGMA user_version = 1;
CREATE TABLE IF NOT EXISTS pupil(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS events(
  id INTEGER PRIMARY KEY,
  time_utc TEXT NOT NULL,
  exercise TEXT NOT NULL,
  kind TEXT NOT NULL,
  detail TEXT NOT NULL DEFAULT '',
  count INTEGER,
  total INTEGER,
  error_type TEXT,
  error_line INTEGER
);
)sql";

}  // namespace tavuno
