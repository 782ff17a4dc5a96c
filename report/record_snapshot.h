#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/sqlite_database.h"

namespace tavuno {

// What one pupil's file may cost the report. A pupil's year of practice is a
// few megabytes and is read in well under a second.
struct RecordReadLimits {
  std::size_t largest_file = std::size_t{64} << 20;
  std::chrono::milliseconds longest_read{10'000};
};

// Why a file was not counted, in words for the teacher.
class RecordRefused {
 public:
  explicit RecordRefused(std::string reason) : reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// One pupil's file as it was when opened. The bytes are read from the one
// descriptor whose owner the report trusts, so a hand-in that renames a new
// copy into place meanwhile changes neither the owner nor the contents read,
// and the pupil's file is never locked or written. SQLite reads the copy in
// memory with views and triggers switched off, every value capped in size
// and every statement stopped once the time for this file is up. Throws
// RecordRefused.
class RecordSnapshot {
 public:
  RecordSnapshot(const std::string& path, const RecordReadLimits& limits);
  RecordSnapshot(const RecordSnapshot&) = delete;
  RecordSnapshot& operator=(const RecordSnapshot&) = delete;

  // Of the descriptor read: the owner and the time of the last hand-in.
  const struct stat& Status() const { return status_; }
  const SqliteDatabase& Database() const { return *database_; }
  // Why a query of the copy failed: SQLite's reason, or that the time for
  // this file ran out.
  std::string FailureReason(const DatabaseError& error) const;

 private:
  static int StopWhenLate(void* snapshot);

  struct stat status_ {};
  std::vector<unsigned char> bytes_;
  std::optional<SqliteDatabase> database_;
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::milliseconds longest_read_;
  bool late_ = false;
};

}  // namespace tavuno
