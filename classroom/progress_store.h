#pragma once

#include <string>
#include <vector>

#include "base/sqlite_database.h"
#include "classroom/progress_event.h"

namespace tavuno {

// A record that could not be opened, read or written; the message names the
// file and the reason.
using ProgressStoreError = DatabaseError;

// Who the record belongs to: the account, and on a shared PC the 学号 and
// 姓名 the pupil gave (empty otherwise).
struct PupilIdentity {
  std::string account;
  std::string student_id;
  std::string name;
};

// One open record file. It may lie on NFS, so it keeps SQLite's default
// rollback journal, and a lock held by another process is waited for only
// briefly before the write is given up.
class ProgressStore {
 public:
  // Opens or creates the file and its tables. A record written by a later
  // Tavuno (a higher user_version) is refused rather than changed.
  explicit ProgressStore(const std::string& path);

  void SetPupil(const PupilIdentity& pupil);
  // All of them in one transaction: one disk write however many.
  void Append(const std::vector<ProgressEvent>& events);
  // The whole record as one consistent copy, through SQLite's backup API.
  void CopyInto(const SqliteDatabase& destination) const { db_.CopyInto(destination); }

  const std::string& Path() const { return db_.Name(); }

 private:
  SqliteDatabase db_;
};

// The rows of a record, oldest first, for the ones who read it back.
std::vector<ProgressEvent> ReadProgressEvents(const std::string& path);
// The pupil table of a record.
PupilIdentity ReadPupilIdentity(const std::string& path);

}  // namespace tavuno
