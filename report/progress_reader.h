#pragma once

#include <string>

#include "report/class_tally.h"

namespace tavuno {

// Feeds every pupil's file in `class_folder`/progress (*.sqlite3, none
// starting with a dot: those are hand-ins still being written) to `tally`,
// in name order. Files are opened read-only and never changed; one that
// cannot be read is named through ClassTally::Skip. Throws AppError when the
// folder itself cannot be read.
void ReadClassProgress(const std::string& class_folder, ClassTally& tally);

// The `file:` URI SQLite opens `path` read-only through.
std::string ReadOnlyDatabaseUri(const std::string& path);

}  // namespace tavuno
