#pragma once

#include <string>

namespace tavuno {

// $XDG_CONFIG_HOME/tavuno/editor.conf, or ~/.config/tavuno/editor.conf when
// XDG_CONFIG_HOME is not an absolute path; empty when neither that nor HOME
// is known. The pupil's choices for the editor, kept for the next start.
std::string EditorSettingsFilePath();

// The code's font size kept in `path`, or the design's when there is none
// that can be used (no file, no such key, a size out of range).
int LoadCodeFontSize(const std::string& path);

// Keeps `size` in `path` along with what else the file holds. The file is
// written whole beside itself and then put in place, so a crash never
// leaves half a file; false when that failed.
bool SaveCodeFontSize(const std::string& path, int size);

}  // namespace tavuno
