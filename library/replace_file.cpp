#include "library/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include "base/text_lines.h"
#include "library/read_link.h"

namespace tavuno {
namespace {

// The kernel's own bound on links followed while resolving one path.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The path of the file that writing to `path` would reach: links followed
// one by one, the last one possibly dangling (writing would then create its
// target). Nothing on a link loop or a path that cannot be examined.
std::optional<std::string> FinalLinkTarget(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) return path;
    std::optional<std::string> link = ReadLink(path);
    if (!link || link->empty()) return std::nullopt;
    path = (*link)[0] == '/' ? *link : FolderOf(path) + *link;
  }
  return std::nullopt;
}

// A fresh file in `folder`, created with 0666 so that the umask applies
// exactly as it would to the file itself. Its name starts with "." so that
// a leftover from a crash is easy to tell from an exercise.
int CreateTemporaryFile(const std::string& folder, std::string& temp_path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  auto seed =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<unsigned long long>(::getpid()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      suffix += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    temp_path = folder + std::string(kTemporaryFilePrefix) + suffix;
    int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool TakeOverAttributes(int fd, const struct stat& old_status) {
  // Only a privileged process may give the file away. Anyone may hand it to
  // a group they belong to, which keeps a folder shared by a group working
  // for every member; otherwise it simply gets this user's group. The mode
  // is set last, since changing the owner may clear set-id bits.
  if (::fchown(fd, old_status.st_uid, old_status.st_gid) != 0) {
    if (errno != EPERM) return false;
    if (::fchown(fd, static_cast<uid_t>(-1), old_status.st_gid) != 0 && errno != EPERM) {
      return false;
    }
  }
  return ::fchmod(fd, old_status.st_mode & 07777) == 0;
}

// Always closes `fd`. `old_status` is that of the file being replaced, if any.
bool FillAndClose(int fd, const struct stat* old_status, std::string_view bytes) {
  bool filled = (!old_status || TakeOverAttributes(fd, *old_status)) && WriteAll(fd, bytes) &&
                ::fsync(fd) == 0;
  return ::close(fd) == 0 && filled;
}

void FlushFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The status of the file at `target` when this process may write it in
// place; nothing with errno set otherwise (ENOENT: there is none yet).
// Trying to open it decides as the system would, for root and through
// access control lists, and never for anything but a regular file.
std::optional<struct stat> WritableFileStatus(const std::string& target) {
  int fd = OpenRegularFileForWriting(target, 0);
  if (fd < 0) return std::nullopt;
  struct stat status;
  bool known = ::fstat(fd, &status) == 0;
  ::close(fd);
  if (!known) return std::nullopt;
  return status;
}

bool SameContents(const std::string& path, std::string_view bytes) {
  std::string contents;
  return ReadWholeFile(path, contents) && contents == bytes;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes,
                         const LossConsent& consent) {
  std::optional<std::string> target = FinalLinkTarget(path);
  if (!target) return false;
  std::optional<struct stat> old_status = WritableFileStatus(*target);
  if (!old_status && errno != ENOENT) return false;

  std::string folder = FolderOf(*target);
  std::string temp_path;
  int fd = CreateTemporaryFile(folder, temp_path);
  if (fd < 0) return false;
  bool replaced = FillAndClose(fd, old_status ? &*old_status : nullptr, bytes);
  // Moved aside only once the new text is safely written.
  if (replaced && old_status &&
      (static_cast<std::size_t>(old_status->st_size) != bytes.size() ||
       !SameContents(*target, bytes))) {
    if (std::optional<TrashRefusal> refusal = MoveToTrash(*target)) {
      if (!consent.Allows(*refusal, folder)) {
        ::unlink(temp_path.c_str());
        throw TrashRefusedError(std::move(*refusal), folder);
      }
    }
  }
  replaced = replaced && ::rename(temp_path.c_str(), target->c_str()) == 0;
  if (!replaced) {
    ::unlink(temp_path.c_str());
    return false;
  }
  FlushFolder(folder);
  return true;
}

}  // namespace tavuno
