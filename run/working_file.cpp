#include "run/working_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/errors.h"

namespace tavuno {
namespace {

// A link, symbolic or hard, would carry the text into another file: an
// exercise, say.
bool IsLink(const struct stat& status) {
  return S_ISLNK(status.st_mode) || (S_ISREG(status.st_mode) && status.st_nlink > 1);
}

// In a sticky folder that others may write (/tmp, a class's shared folder),
// a file of another account is theirs, unless it belongs to the folder's
// owner: it is neither written into nor removed, as the kernel's
// protected_regular rule refuses a shell's `>` there. Root included.
bool BelongsToAnotherInSharedFolder(const struct stat& file) {
  struct stat folder;
  if (::stat(".", &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & (S_IWGRP | S_IWOTH));
  return shared && file.st_uid != ::geteuid() && file.st_uid != folder.st_uid;
}

// The working file open for writing, or -1. O_NOFOLLOW on both opens: a link
// that appears after the old one was removed is refused, not followed. The
// owner is looked at again once the file is open, in case another file took
// the name in between.
int OpenWorkingFile(const std::string& name) {
  struct stat status;
  if (::lstat(name.c_str(), &status) == 0) {
    if (BelongsToAnotherInSharedFolder(status)) return -1;
    if (IsLink(status) && ::unlink(name.c_str()) != 0) return -1;
  }
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0 || errno != EEXIST) return fd;
  fd = OpenRegularFileForWriting(name, O_NOFOLLOW);
  if (fd >= 0 && (::fstat(fd, &status) != 0 || BelongsToAnotherInSharedFolder(status))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void WriteWorkingFile(const TextLines& lines) {
  const std::string name(kWorkingFileName);
  const int fd = OpenWorkingFile(name);
  if (fd < 0 || !RewriteAndClose(fd, lines.GetText())) throw CreateFileError(name);
}

}  // namespace tavuno
