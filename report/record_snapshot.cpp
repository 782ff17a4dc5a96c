#include "report/record_snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavuno {
namespace {

// No event, title or name comes anywhere near this; a value claiming more
// is refused instead of being allocated.
constexpr int kLongestValue = 1 << 20;

// Statements between two looks at the clock.
constexpr int kStepsBetweenChecks = 1000;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string Size(std::size_t bytes) {
  if (bytes < (1 << 20)) return std::to_string((bytes + 1023) >> 10) + " KB";
  return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

// A copy with the write-ahead log marked off: SQLite reads a memory copy
// only in the rollback format, and a handed-in file is whole without a log.
void ReadAsRollback(std::vector<unsigned char>& bytes) {
  if (bytes.size() >= 20 && bytes[18] == 2 && bytes[19] == 2) bytes[18] = bytes[19] = 1;
}

}  // namespace

RecordSnapshot::RecordSnapshot(const std::string& path, const RecordReadLimits& limits)
    : longest_read_(limits.longest_read) {
  // Non-blocking, so a FIFO planted under a record's name cannot stop the
  // report in open().
  const Descriptor fd(
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == EACCES)
      throw RecordRefused("没有读取权限（请用教师用户组的账户或 sudo 生成报告）");
    if (errno == ELOOP) throw RecordRefused("不是普通文件");
    throw RecordRefused("无法打开（" + std::string(std::strerror(errno)) + "）");
  }
  if (::fstat(fd.get(), &status_) != 0 || !S_ISREG(status_.st_mode)) {
    throw RecordRefused("不是普通文件");
  }
  const auto size = static_cast<std::size_t>(status_.st_size);
  if (size > limits.largest_file) {
    throw RecordRefused("文件太大（" + Size(size) + "，学习记录最多 " + Size(limits.largest_file) +
                        "）");
  }
  bytes_.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t read = ::pread(fd.get(), bytes_.data() + got, size - got, got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) throw RecordRefused("无法读取（" + std::string(std::strerror(errno)) + "）");
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  bytes_.resize(got);
  ReadAsRollback(bytes_);

  try {
    database_.emplace(":memory:", SQLITE_OPEN_READWRITE);
  } catch (const DatabaseError&) {
    throw RecordRefused("无法读取（内存不足）");
  }
  sqlite3* const database = database_->get();
  // Whatever the file holds runs no code of its own: its schema is not
  // trusted with functions, and views and triggers do not work at all.
  sqlite3_db_config(database, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(database, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(database, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(database, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_limit(database, SQLITE_LIMIT_LENGTH, kLongestValue);
  sqlite3_limit(database, SQLITE_LIMIT_ATTACHED, 0);
  deadline_ = std::chrono::steady_clock::now() + limits.longest_read;
  sqlite3_progress_handler(database, kStepsBetweenChecks, &RecordSnapshot::StopWhenLate, this);
  // An empty file is an empty database to SQLite; it is no record.
  const int result = bytes_.empty() ? SQLITE_NOTADB
                                    : sqlite3_deserialize(database, "main", bytes_.data(),
                                                          static_cast<sqlite3_int64>(bytes_.size()),
                                                          static_cast<sqlite3_int64>(bytes_.size()),
                                                          SQLITE_DESERIALIZE_READONLY);
  if (result != SQLITE_OK) {
    database_.reset();
    throw RecordRefused("无法读取（" + std::string(sqlite3_errstr(result)) + "）");
  }
  // Pages straight from the copy rather than copied once more into a cache.
  const std::string map = "PRAGMA mmap_size = " + std::to_string(bytes_.size());
  sqlite3_exec(database, map.c_str(), nullptr, nullptr, nullptr);
}

int RecordSnapshot::StopWhenLate(void* snapshot) {
  auto* self = static_cast<RecordSnapshot*>(snapshot);
  if (std::chrono::steady_clock::now() < self->deadline_) return 0;
  self->late_ = true;
  return 1;
}

std::string RecordSnapshot::FailureReason(const DatabaseError& error) const {
  if (late_) {
    return "读取超过 " + std::to_string(longest_read_.count() / 1000) + " 秒，没有读完";
  }
  return "无法读取（" + error.reason() + "）";
}

}  // namespace tavuno
