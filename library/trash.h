#pragma once

#include <optional>
#include <string>

namespace tavuno {

// Why the trash did not take a file.
struct TrashRefusal {
  // Short enough for a question box, and something the pupil or teacher can
  // act on: Chinese where we know the cause, GLib's own words otherwise.
  std::string reason;
  // The file system has no trash at all (a USB stick without one, a tmpfs),
  // so trying again will not help until the file moves elsewhere.
  bool drive_has_no_trash = false;
};

// Moves the entry at `path` (a symbolic link itself, not what it leads to)
// into the desktop's trash, where the file manager can put it back: the
// home trash for the home file system, a ".Trash-<uid>" folder at the top of
// another one. Nothing when that was done; why not otherwise (no trash on
// that file system, a broken home trash, no such entry, no permission), and
// the entry then stays where it was.
std::optional<TrashRefusal> MoveToTrash(const std::string& path);

}  // namespace tavuno
