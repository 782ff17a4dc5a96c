#include "base/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/line_breaks.h"
#include "base/line_trim.h"
#include "base/text_lines.h"

namespace tavuno {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool OwnedByAnother(const struct stat& status, const SettingsFileTrust& trust) {
  return status.st_uid != ::geteuid() && !(trust.root_may_own && status.st_uid == 0);
}

SettingsFileState StateOfOpenFile(int fd, const SettingsFileTrust& trust) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return SettingsFileState::kUnreadable;
  // Whoever owns the file may rewrite it.
  if (OwnedByAnother(status, trust)) return SettingsFileState::kOtherOwner;
  if (status.st_mode & trust.refused_mode_bits) return SettingsFileState::kTooOpen;
  return SettingsFileState::kRead;
}

}  // namespace

std::vector<SettingsEntry> ParseSettings(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<SettingsEntry> entries;
  LineReader lines(text, LineBreakRule::kFile);
  for (std::string_view line; lines.Next(line);) {
    if (TrimLine(line).starts_with('#')) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = TrimLine(line.substr(0, equals));
    if (key.empty()) continue;
    entries.push_back({std::string(key), std::string(line.substr(equals + 1))});
  }
  return entries;
}

SettingsFile ReadSettingsFile(const std::string& path, const SettingsFileTrust& trust) {
  SettingsFile file;
  if (path.empty()) return file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return file;
    // Another account's private file cannot be opened; saying whose it is
    // tells more than "cannot read".
    struct stat status {};
    const bool foreign = errno == EACCES && ::stat(path.c_str(), &status) == 0 &&
                         S_ISREG(status.st_mode) && OwnedByAnother(status, trust);
    file.state = foreign ? SettingsFileState::kOtherOwner : SettingsFileState::kUnreadable;
    return file;
  }
  file.state = StateOfOpenFile(fd, trust);
  std::string contents;
  if (file.state == SettingsFileState::kRead && !ReadAll(fd, contents)) {
    file.state = SettingsFileState::kUnreadable;
  }
  ::close(fd);
  if (file.state == SettingsFileState::kRead) file.entries = ParseSettings(contents);
  return file;
}

}  // namespace tavuno
