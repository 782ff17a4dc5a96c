#include "run/working_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/errors.h"

namespace tavuno {
namespace {

// A link, symbolic or hard, would carry the text into another file: an
// exercise, say.
bool IsLink(const struct stat& status) {
  return S_ISLNK(status.st_mode) || (S_ISREG(status.st_mode) && status.st_nlink > 1);
}

// The working file open for writing, or -1. O_NOFOLLOW on both opens: a link
// that appears after the old one was removed is refused, not followed.
int OpenWorkingFile(const std::string& name) {
  struct stat status;
  if (::lstat(name.c_str(), &status) == 0 && IsLink(status) && ::unlink(name.c_str()) != 0) {
    return -1;
  }
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0 || errno != EEXIST) return fd;
  return OpenRegularFileForWriting(name, O_NOFOLLOW);
}

}  // namespace

void WriteWorkingFile(const TextLines& lines) {
  const std::string name(kWorkingFileName);
  const int fd = OpenWorkingFile(name);
  if (fd < 0 || !RewriteAndClose(fd, lines.GetText())) throw CreateFileError(name);
}

}  // namespace tavuno
