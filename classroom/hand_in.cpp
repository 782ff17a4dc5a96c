#include "classroom/hand_in.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavuno {
namespace {

std::string SystemReason(const std::string& path) { return path + ": " + std::strerror(errno); }

// A name becomes a file name in a folder every pupil writes to: nothing in
// it may lead elsewhere.
void CheckName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos)
    throw ProgressStoreError("not a name to hand in under: " + name);
}

// Opens `path` for writing, or throws; the handle is closed with the object.
class WritableDatabase {
 public:
  explicit WritableDatabase(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      const std::string reason = path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
      sqlite3_close(db_);
      throw ProgressStoreError(reason);
    }
  }
  ~WritableDatabase() { Close(); }
  void Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }
  sqlite3* Handle() const { return db_; }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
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
  return class_folder + "/progress/" + name + ".sqlite3";
}

void HandIn(const ProgressStore& store, const std::string& class_folder, const std::string& name) {
  CheckName(name);
  const std::string folder = class_folder + "/progress";
  const std::string final_path = HandedInPath(class_folder, name);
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
    WritableDatabase copy(temporary);
    // The copy is renamed into place whole or thrown away, so it needs no
    // journal of its own in the shared folder.
    sqlite3_exec(copy.Handle(), "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    store.CopyInto(copy.Handle());
    copy.Close();
    SyncFile(temporary);
    if (::rename(temporary.c_str(), final_path.c_str()) != 0)
      throw ProgressStoreError(SystemReason(final_path));
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

bool ReadBackHandedIn(const std::string& class_folder, const std::string& name,
                      const std::string& local_path) {
  CheckName(name);
  const std::string handed_in = HandedInPath(class_folder, name);
  struct stat handed_status {};
  if (::stat(handed_in.c_str(), &handed_status) != 0) return false;
  struct stat local_status {};
  if (::stat(local_path.c_str(), &local_status) == 0 &&
      local_status.st_mtim.tv_sec >= handed_status.st_mtim.tv_sec)
    return false;
  sqlite3* from = nullptr;
  if (sqlite3_open_v2(handed_in.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    const std::string reason = handed_in + ": " + (from ? sqlite3_errmsg(from) : "out of memory");
    sqlite3_close(from);
    throw ProgressStoreError(reason);
  }
  try {
    WritableDatabase to(local_path);
    BackupDatabase(from, to.Handle(), handed_in);
  } catch (...) {
    sqlite3_close(from);
    throw;
  }
  sqlite3_close(from);
  return true;
}

}  // namespace tavuno
