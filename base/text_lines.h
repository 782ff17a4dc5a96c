#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// The lines of an editor: byte strings without line-break bytes, indexed
// from 0. This is the model every handler works on; the visible editor shows
// it. The edge behaviour (reads past the end, putting line 0 of an empty
// list) is what the handlers rely on.
class TextLines {
 public:
  TextLines() = default;
  explicit TextLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  std::string GetText() const;
  void SetText(std::string_view text);
  void Clear() { lines_.clear(); }

  int Count() const { return static_cast<int>(lines_.size()); }
  // An index outside 0 .. Count() - 1 reads as the empty string.
  std::string Get(int index) const;
  // Putting line 0 of an empty list appends; any other bad index throws.
  void Put(int index, std::string line);
  void Delete(int index);

  // Throws the open error naming `path` when the file cannot be read or is
  // not a regular file.
  void LoadFromFile(const std::string& path);
  // Creates or truncates the file (0666 less the umask); throws the create
  // error naming `path` when it cannot be created or written, or when it is
  // not a regular file.
  void SaveToFile(const std::string& path) const;

  const std::vector<std::string>& Lines() const& { return lines_; }
  // Hands the lines over without a copy.
  std::vector<std::string> TakeLines() && { return std::move(lines_); }
  void Assign(std::vector<std::string> lines) { lines_ = std::move(lines); }
  // Puts `lines` in place of `count` lines from `first` (which must exist).
  void Replace(int first, int count, std::vector<std::string> lines);

  friend bool operator==(const TextLines&, const TextLines&) = default;

 private:
  std::vector<std::string> lines_;
};

// Reads what is left of an open file; false when reading fails.
bool ReadAll(int fd, std::string& contents);

// Reads a whole regular file (through links); false when it cannot be opened
// or read, and at once for a FIFO, a device or a folder, which could block
// the window or never end.
bool ReadWholeFile(const std::string& path, std::string& contents);

// Opens `path` for writing without truncating it and without waiting for a
// FIFO's reader; -1 unless it is a regular file. `flags` adds O_CREAT (mode
// 0666 less the umask), O_NOFOLLOW and the like.
int OpenRegularFileForWriting(const std::string& path, int flags);

// Empties the file open on `fd`, writes `bytes` to it and closes it, also on
// failure. False when any step fails.
bool RewriteAndClose(int fd, std::string_view bytes);

// Writes all of `bytes` to `fd`, going on after interruptions and short
// writes; false when the system refuses the rest.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace tavuno
