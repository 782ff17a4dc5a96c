#pragma once

#include <string>
#include <string_view>

#include "library/loss_consent.h"

namespace tavuno {

// How the temporary files of a replacement begin. One that is left over from
// a crash is no exercise.
inline constexpr std::string_view kTemporaryFilePrefix = ".tavuno-save-";

// Gives the file at `path` the contents `bytes` so that, whatever happens,
// the file holds either its old contents or all of the new ones: the bytes
// are written and flushed to a temporary file (".tavuno-save-" and eight
// letters) in the same folder, which is then renamed over the old file. Old
// contents that differ from the new are first moved to the desktop's trash,
// so that they are always either in the folder or in the trash. When the
// trash cannot take them they are replaced only if `consent` allows it;
// otherwise TrashRefusedError is thrown and nothing has changed. A symbolic
// link is followed to the file it leads to, and that file is replaced. The
// old file's permission bits and group (and, for root, its owner) are kept;
// a new file gets 0666 less the umask. An existing file that this process
// could not write in place, or that is not a plain file, is not replaced.
// False on any other failure, with no temporary file left behind.
bool ReplaceFileContents(const std::string& path, std::string_view bytes,
                         const LossConsent& consent);

}  // namespace tavuno
