/*
 * Keeps an editor's lines as a vector of strings and moves them to and from disk through POSIX
 * descriptors. Loading reads the whole file before splitting it, so a failed read leaves the lines
 * as they were. Both directions check the type of the open descriptor before a byte is read or the
 * file is cut.
 */
#include "base/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/errors.h"
#include "base/line_breaks.h"

namespace tavuno {
std::string TextLines::GetText() const { return JoinLines(lines_); }

void TextLines::SetText(std::string_view text) { lines_ = SplitEditorText(text); }

std::string TextLines::Get(int index) const {
  if (index < 0 || index >= Count()) return {};
  return lines_[static_cast<std::size_t>(index)];
}

void TextLines::Put(int index, std::string line) {
  if (index == 0 && lines_.empty()) {
    lines_.push_back(std::move(line));
    return;
  }
  if (index < 0 || index >= Count()) throw InvalidIndexError(index);
  lines_[static_cast<std::size_t>(index)] = std::move(line);
}

void TextLines::Delete(int index) {
  if (index < 0 || index >= Count()) throw InvalidIndexError(index);
  lines_.erase(lines_.begin() + index);
}

// Old and new lines that overlap are moved in place, and just the difference is erased or
// inserted. With count 3 and five new lines, kept is 3 and the last two are inserted; with one new
// line, kept is 1 and two old lines are erased. The caller must pass a range within the list.
void TextLines::Replace(int first, int count, std::vector<std::string> lines) {
  auto begin = lines_.begin() + first;
  auto kept = std::min<std::size_t>(lines.size(), static_cast<std::size_t>(count));
  std::move(lines.begin(), lines.begin() + static_cast<long>(kept), begin);
  if (kept < static_cast<std::size_t>(count)) {
    lines_.erase(begin + static_cast<long>(kept), begin + count);
  } else {
    lines_.insert(begin + count, std::make_move_iterator(lines.begin() + static_cast<long>(kept)),
                  std::make_move_iterator(lines.end()));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal came before any byte was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool ReadAll(int fd, std::string& contents) {
  contents.clear();
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    contents.append(chunk, static_cast<std::size_t>(got));
  }
}

namespace {

// O_NONBLOCK lets a FIFO open at once, whoever is at its other end; on a
// regular file it changes nothing, so it can stay set for the reads and
// writes that follow.
constexpr int kNeverWaitFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Asks the descriptor, not the path, so the answer holds for the very file that is then used.
bool IsRegularFile(int fd) {
  struct stat status;
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& contents) {
  int fd = ::open(path.c_str(), O_RDONLY | kNeverWaitFlags);
  if (fd < 0) return false;
  const bool read = IsRegularFile(fd) && ReadAll(fd, contents);
  ::close(fd);
  return read;
}

int OpenRegularFileForWriting(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), O_WRONLY | kNeverWaitFlags | flags, 0666);
  if (fd < 0 || IsRegularFile(fd)) return fd;
  ::close(fd);
  // Set after close(), which may itself change errno.
  errno = EINVAL;
  return -1;
}

bool RewriteAndClose(int fd, std::string_view bytes) {
  // ftruncate() does not move the file offset, so fd must still stand at 0.
  bool written = ::ftruncate(fd, 0) == 0 && WriteAll(fd, bytes);
  // close() stands first so that it also runs after a failed write.
  return ::close(fd) == 0 && written;
}

void TextLines::LoadFromFile(const std::string& path) {
  std::string contents;
  if (!ReadWholeFile(path, contents)) throw OpenFileError(path);
  lines_ = SplitFileText(contents);
}

void TextLines::SaveToFile(const std::string& path) const {
  // Truncating waits until the file is known to be a regular one.
  int fd = OpenRegularFileForWriting(path, O_CREAT);
  if (fd < 0 || !RewriteAndClose(fd, GetText())) throw CreateFileError(path);
}

}  // namespace tavuno
