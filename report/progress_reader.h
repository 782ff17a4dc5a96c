#pragma once

#include <string>

#include "report/class_tally.h"
#include "report/record_snapshot.h"

namespace tavuno {

// Feeds every pupil's file in `class_folder`/progress (*.sqlite3, none
// starting with a dot: those are hand-ins still being written) to `tally`,
// in name order, each credited to the account that owns it. Files are read
// without being changed, and only as far as `limits` allow; one that cannot
// be read or holds anything the recorder does not write is named through
// ClassTally::Skip, one made under another account's name through
// ClassTally::Suspect. Throws AppError when the folder itself cannot be read.
void ReadClassProgress(const std::string& class_folder, ClassTally& tally,
                       const RecordReadLimits& limits = {});

}  // namespace tavuno
