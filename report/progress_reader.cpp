/*
 * Walks a class's progress folder and feeds the readable pupil databases into a ClassTally.
 * ReadClassProgress collects and sorts the file names, then hands them one by one to ReadPupil,
 * which opens the file, looks up a name and streams the check events into the tally row by row.
 * SQLite failures travel as ReadError from the small wrappers up to the loop, which turns them
 * into a skipped file and goes on. A pupil counts only through EndPupil, called once ReadPupil has
 * returned.
 */
#include "report/progress_reader.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "base/errors.h"

namespace tavuno {
namespace {

constexpr std::string_view kExtension = ".sqlite3";

// Holds its own copy of SQLite's message, because the original belongs to a connection that is
// closed while the exception unwinds.
class ReadError {
 public:
  explicit ReadError(std::string reason) : reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

class Statement {
 public:
  Statement(sqlite3* database, const char* sql) : database_(database) {
    if (sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      throw ReadError(sqlite3_errmsg(database));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw ReadError(sqlite3_errmsg(database_));
  }
  // The view points into SQLite's own buffer and holds only until the next Step or the statement's
  // end, so a caller must copy what it keeps. A NULL column gives an empty view.
  std::string_view Text(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string_view(text, sqlite3_column_bytes(statement_, column))
                : std::string_view();
  }
  int Integer(int column) { return sqlite3_column_int(statement_, column); }

 private:
  sqlite3* database_;
  sqlite3_stmt* statement_ = nullptr;
};

class ReadOnlyDatabase {
 public:
  explicit ReadOnlyDatabase(const std::string& path) {
    const int result = sqlite3_open_v2(ReadOnlyDatabaseUri(path).c_str(), &database_,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (result != SQLITE_OK) {
      // SQLite usually leaves a handle even when opening fails, and the destructor does not run
      // for a constructor that throws, so the handle is closed here, after its message has been
      // copied.
      std::string reason = database_ ? sqlite3_errmsg(database_) : sqlite3_errstr(result);
      sqlite3_close(database_);
      throw ReadError(std::move(reason));
    }
    // A pupil's hand-in replaces the file by a rename, so nothing holds a
    // lock for long.
    sqlite3_busy_timeout(database_, 200);
  }
  ~ReadOnlyDatabase() { sqlite3_close(database_); }
  ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
  ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;
  sqlite3* Handle() const { return database_; }

 private:
  sqlite3* database_ = nullptr;
};

// The name the pupil gave, else the 学号, else the account, else the file.
std::string DisplayName(sqlite3* database, std::string_view file_name) {
  std::map<std::string, std::string, std::less<>> values;
  Statement pupil(database, "SELECT key, value FROM pupil");
  while (pupil.Step()) values[std::string(pupil.Text(0))] = pupil.Text(1);
  for (const char* key : {"name", "student_id", "account"}) {
    const auto found = values.find(key);
    if (found != values.end() && !found->second.empty()) return found->second;
  }
  // ReadClassProgress passes only names that end in the extension, so the subtraction cannot wrap:
  // "li.sqlite3" gives "li".
  return std::string(file_name.substr(0, file_name.size() - kExtension.size()));
}

void ReadPupil(const std::string& path, const std::string& file_name, ClassTally& tally) {
  // Declared first so that it is destroyed last: sqlite3_close refuses a connection that still has
  // unfinalized statements.
  ReadOnlyDatabase database(path);
  // One read transaction, so a file replaced meanwhile is read as one.
  Statement begin(database.Handle(), "BEGIN");
  begin.Step();
  tally.BeginPupil(DisplayName(database.Handle(), file_name));
  Statement checks(database.Handle(),
                   "SELECT time_utc, exercise, detail, error_type, error_line FROM events "
                   "WHERE kind = 'check' ORDER BY id");
  while (checks.Step()) {
    tally.AddEvent({checks.Text(0), checks.Text(1), "check", checks.Text(2), checks.Text(3),
                    checks.Integer(4)});
  }
  // An aggregate without GROUP BY gives one row even for an empty table; max is then NULL and the
  // tally receives an empty time.
  Statement last(database.Handle(), "SELECT max(time_utc) FROM events");
  if (last.Step()) tally.SetLastActive(last.Text(0));
}

}  // namespace

std::string ReadOnlyDatabaseUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char byte : path) {
    const auto code = static_cast<unsigned char>(byte);
    // Other bytes are written as %XX, since ? and # would end the path part of the URI and % would
    // start an escape. A ? is 0x3F, so its halves 3 and 15 give %3F.
    if (std::isalnum(code) || std::strchr("/-._~", byte)) {
      uri += byte;
    } else {
      uri += '%';
      uri += kHex[code >> 4];
      uri += kHex[code & 15];
    }
  }
  return uri + "?mode=ro";
}

void ReadClassProgress(const std::string& class_folder, ClassTally& tally) {
  const std::string folder = class_folder + "/progress";
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) {
    throw AppError("无法读取学习记录文件夹 " + folder + "：" + std::strerror(errno));
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with('.') || !name.ends_with(kExtension) || name == kExtension) continue;
    names.emplace_back(name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
      tally.Skip(name, "不是普通文件");
      continue;
    }
    // The commonest case by far: the records belong to the pupils, and only
    // the teachers' group (or root) may read them.
    if (::access(path.c_str(), R_OK) != 0) {
      tally.Skip(name, "没有读取权限（请用教师用户组的账户或 sudo 生成报告）");
      continue;
    }
    try {
      ReadPupil(path, name, tally);
      tally.EndPupil();
    } catch (const ReadError& error) {
      // Opening the file or looking up the name can fail before BeginPupil has run, so this call
      // can come with no pupil begun.
      tally.AbandonPupil();
      tally.Skip(name, "无法读取（" + error.reason() + "）");
    }
  }
}

}  // namespace tavuno
