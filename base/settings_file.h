#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// One "Key=value" line of a settings file.
struct SettingsEntry {
  std::string key;
  std::string value;
  friend bool operator==(const SettingsEntry&, const SettingsEntry&) = default;
};

// The entries of a settings file's text, in the file's order, so that the
// reader decides which of two lines with one key wins. The key is what
// comes before the first "=", without the white space around it; the value
// is everything after it as written, "=" included. Blank lines, lines that
// start with "#" and lines without a key say nothing. Lines end at LF, CR LF
// or CR, and a UTF-8 byte-order mark at the start, which Windows editors
// write, is passed over.
//
// Our files have no "[group]" line, so GKeyFile cannot read them as they
// lie on the pupils' disks, and it would refuse a whole file for one line
// it does not understand.
std::vector<SettingsEntry> ParseSettings(std::string_view text);

// Who may have written a settings file for what it says to be used.
struct SettingsFileTrust {
  // Besides this account, root may own it: the PC's file, which the
  // administrator writes.
  bool root_may_own = false;
  // Any of these mode bits refuses the file: who else may write it, and
  // for a file that holds a secret, who else may read it.
  mode_t refused_mode_bits = S_IWGRP | S_IWOTH;
};

enum class SettingsFileState {
  kAbsent,      // no such file, or no path
  kRead,        // the entries are the file's
  kUnreadable,  // not a regular file, or opening or reading failed
  kOtherOwner,  // another account's file
  kTooOpen,     // a mode bit that the trust refuses
};

struct SettingsFile {
  SettingsFileState state = SettingsFileState::kAbsent;
  // Empty unless the state is kRead.
  std::vector<SettingsEntry> entries;
};

// Reads the settings file at `path` when `trust` allows it. Type, owner and
// mode are checked on the open file, so the file read is the file checked,
// and a FIFO under its name is refused at once rather than waited on.
SettingsFile ReadSettingsFile(const std::string& path, const SettingsFileTrust& trust);

}  // namespace tavuno
