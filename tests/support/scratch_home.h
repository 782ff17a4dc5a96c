#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace tavuno::testing {

// A fresh HOME, with XDG_DATA_HOME inside it, for a whole test program. The
// desktop's trash then lies in it, on the same file system as the tests'
// temporary folders, and the user's own trash is never filled. GLib reads
// both variables once, the first time it needs them, so the object must be
// made in main before anything else runs.
class ScratchHome {
 public:
  ScratchHome() {
    std::filesystem::create_directories(DataHome());
    ::setenv("HOME", home_.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
  }

 private:
  std::filesystem::path DataHome() const { return home_.path() / ".local/share"; }

  TempDir home_;
};

// Where this test program's trash keeps the files and their .trashinfo.
inline std::filesystem::path TrashFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  return std::filesystem::path(data_home ? data_home : "") / "Trash";
}
inline std::filesystem::path TrashFiles() { return TrashFolder() / "files"; }
inline std::filesystem::path TrashInfo() { return TrashFolder() / "info"; }

}  // namespace tavuno::testing
