#pragma once

#include <string>
#include <string_view>

namespace tavuno {

// Gives the file at `path` the contents `bytes` so that, whatever happens,
// the file holds either its old contents or all of the new ones: the bytes
// are written and flushed to a temporary file in the same folder, which is
// then renamed over the old file. A symbolic link is followed to the file it
// leads to, and that file is replaced. The old file's permission bits (and,
// where allowed, its owner and group) are kept; a new file gets 0666 less
// the umask. An existing file that is read-only for this process, or that is
// not a plain file, is not replaced. False on any failure, with no temporary
// file left behind.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace tavuno
