#pragma once

#include <string_view>

#include "base/text_lines.h"

namespace tavuno {

// The working file the Python editor opens, in the current directory.
inline constexpr std::string_view kWorkingFileName = "Tavuno.py";

// Writes `lines` (every line followed by LF) to the working file. A regular
// file there is rewritten in place. A symbolic link there, or a file with a
// second (hard) link, is removed and a new file (0666 less the umask) takes
// its place, so that nothing it leads to, an exercise for instance, is ever
// overwritten. In a shared sticky folder, a file of another account there is
// left alone. Throws the create error naming the working file when it
// cannot be written, and at once when a FIFO, a device or a folder has its
// name.
void WriteWorkingFile(const TextLines& lines);

}  // namespace tavuno
