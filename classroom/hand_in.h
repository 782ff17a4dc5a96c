#pragma once

#include <sys/types.h>

#include <string>

#include "classroom/progress_store.h"

namespace tavuno {

// Where the record handed in under `name` (the account or the 学号) lies in
// the class folder while no other account holds that name.
std::string HandedInPath(const std::string& class_folder, const std::string& name);

// Where `owner` hands in under `name`: <name>.sqlite3, or, when another
// account made a file of that name (a pupil may make any name in progress/),
// <name>-<owner uid>.sqlite3 and then <name>-<owner uid>-N.sqlite3. The first
// that is missing or a file of `owner`'s own wins, so each hand-in finds the
// copy before it. The teacher's report credits a copy to the file's owner,
// whatever its name. Throws ProgressStoreError.
std::string HandInPathFor(const std::string& class_folder, const std::string& name, uid_t owner);

// Copies the record into the class folder's progress/ (HandInPathFor this
// account): first into a temporary file in that folder, then renamed over
// the old copy, so the teacher reads either the last copy or this one, never
// half of one. A copy already there that holds later events than this one
// (another hand-in finished first) is kept. Only the pupil (and, where the
// folder hands its group on, the teachers' group) may read the copy. Throws
// ProgressStoreError.
void HandIn(const ProgressStore& store, const std::string& class_folder, const std::string& name);

// A pupil's earlier record, handed in by this account, comes back from the class folder when the
// record at `local_path` is missing or older than the copy handed in, as after a shared PC's disk
// was restored. True when it was copied. Throws ProgressStoreError when the copy is there but
// cannot be read.
bool ReadBackHandedIn(const std::string& class_folder, const std::string& name,
                      const std::string& local_path);

}  // namespace tavuno
