#include "classroom/hand_in.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavuno {
namespace {

// How many further names are tried when other accounts hold the first ones:
// enough for a prank, not a search without end.
constexpr int kMostOtherNames = 20;

constexpr char kCopyExtension[] = ".sqlite3";

std::string SystemReason(const std::string& path) { return path + ": " + std::strerror(errno); }

// A name becomes a file name in a folder every pupil writes to: nothing in
// it may lead elsewhere.
void CheckName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos)
    throw ProgressStoreError("not a name to hand in under: " + name);
}

// The highest event number of a record: events are only ever added, so of
// two copies of one record the one with the higher number is the newer. 0
// when it cannot be read.
sqlite3_int64 LastEventNumber(const SqliteDatabase& db) {
  try {
    SqliteStatement query = db.Prepare("SELECT coalesce(max(id), 0) FROM events");
    return query.Step() ? query.Integer(0) : 0;
  } catch (const DatabaseError&) {
    return 0;
  }
}

// The copy handed in before, which lies at a path of our own account; 0
// when it is missing or unreadable, so that a damaged one is replaced.
sqlite3_int64 LastEventNumberHandedIn(const std::string& path) {
  try {
    SqliteDatabase db(path, SQLITE_OPEN_READONLY);
    db.Execute("PRAGMA trusted_schema=OFF");
    return LastEventNumber(db);
  } catch (const DatabaseError&) {
    return 0;
  }
}

// Two hand-ins of one record may overlap (one still on a slow share while
// the last one at closing starts): while one compares and renames, the
// other waits. The lock is on the pupil's own record, never on the share.
class RecordLock {
 public:
  explicit RecordLock(const std::string& record_path)
      : fd_(::open(record_path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) throw ProgressStoreError(SystemReason(record_path));
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~RecordLock() { ::close(fd_); }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

 private:
  int fd_;
};

void SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ProgressStoreError(SystemReason(path));
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  if (synced != 0) throw ProgressStoreError(SystemReason(path));
}

}  // namespace

std::string HandedInPath(const std::string& class_folder, const std::string& name) {
  return class_folder + "/progress/" + name + kCopyExtension;
}

std::string HandInPathFor(const std::string& class_folder, const std::string& name, uid_t owner) {
  CheckName(name);
  const std::string first = HandedInPath(class_folder, name);
  const std::string with_owner =
      first.substr(0, first.size() - std::strlen(kCopyExtension)) + "-" + std::to_string(owner);
  for (int attempt = 0; attempt <= kMostOtherNames; ++attempt) {
    const std::string candidate =
        attempt == 0   ? first
        : attempt == 1 ? with_owner + kCopyExtension
                       : with_owner + "-" + std::to_string(attempt - 1) + kCopyExtension;
    struct stat status {};
    if (::lstat(candidate.c_str(), &status) != 0) {
      if (errno == ENOENT) return candidate;
      throw ProgressStoreError(SystemReason(candidate));
    }
    if (status.st_uid == owner && S_ISREG(status.st_mode)) return candidate;
  }
  throw ProgressStoreError(first + ": every name for the copy is taken by other accounts");
}

void HandIn(const ProgressStore& store, const std::string& class_folder, const std::string& name) {
  const std::string folder = class_folder + "/progress";
  const std::string final_path = HandInPathFor(class_folder, name, ::geteuid());
  std::string temporary = folder + "/." + name + ".XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  // Made with mode 0600 by this account alone: in a folder of mode 1733
  // nobody else may rename, remove or open it.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw ProgressStoreError(SystemReason(folder));
  temporary = pattern.data();
  struct stat folder_status {};
  // A folder that hands its group on (set-group-ID) belongs to the
  // teachers' group: the copy is readable for them. Elsewhere the group
  // may be one all pupils share, so the copy stays the pupil's alone.
  if (::stat(folder.c_str(), &folder_status) == 0 && (folder_status.st_mode & S_ISGID))
    ::fchmod(fd, 0640);
  ::close(fd);
  try {
    SqliteDatabase copy(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The copy is renamed into place whole or thrown away, so it needs no
    // journal of its own in the shared folder.
    copy.Execute("PRAGMA journal_mode=OFF");
    store.CopyInto(copy);
    const sqlite3_int64 copied = LastEventNumber(copy);
    copy.Close();
    SyncFile(temporary);
    const RecordLock lock(store.Path());
    if (LastEventNumberHandedIn(final_path) > copied) {
      // A later hand-in got there first: its copy stays.
      ::unlink(temporary.c_str());
      return;
    }
    if (::rename(temporary.c_str(), final_path.c_str()) != 0)
      throw ProgressStoreError(SystemReason(final_path));
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

bool ReadBackHandedIn(const std::string& class_folder, const std::string& name,
                      const std::string& local_path) {
  const std::string handed_in = HandInPathFor(class_folder, name, ::geteuid());
  struct stat handed_status {};
  if (::stat(handed_in.c_str(), &handed_status) != 0) return false;
  struct stat local_status {};
  if (::stat(local_path.c_str(), &local_status) == 0 &&
      local_status.st_mtim.tv_sec >= handed_status.st_mtim.tv_sec)
    return false;
  const SqliteDatabase from(handed_in, SQLITE_OPEN_READONLY);
  // Whole or not at all: a read-back ended half-way (a server that stopped
  // answering) must not leave half a record for the next events.
  std::string temporary = local_path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw ProgressStoreError(SystemReason(local_path));
  ::close(fd);
  try {
    SqliteDatabase to(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    from.CopyInto(to);
    to.Close();
    if (::rename(temporary.c_str(), local_path.c_str()) != 0)
      throw ProgressStoreError(SystemReason(local_path));
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  return true;
}

}  // namespace tavuno
