#pragma once

#include <string>

#include "classroom/progress_store.h"

namespace tavuno {

// Where the record handed in under `name` (the account or the 学号) lies in
// the class folder.
std::string HandedInPath(const std::string& class_folder, const std::string& name);

// Copies the record into the class folder's progress/ as <name>.sqlite3:
// first into a temporary file in that folder, then renamed over the old
// copy, so the teacher reads either the last copy or this one, never half
// of one. Only the pupil (and, where the folder hands its group on, the
// teachers' group) may read the copy. Throws ProgressStoreError.
void HandIn(const ProgressStore& store, const std::string& class_folder, const std::string& name);

// A pupil's earlier record comes back from the class folder when the record
// at `local_path` is missing or older than the copy handed in, as after a
// shared PC's disk was restored. True when it was copied. Throws
// ProgressStoreError when the copy is there but cannot be read.
bool ReadBackHandedIn(const std::string& class_folder, const std::string& name,
                      const std::string& local_path);

}  // namespace tavuno
