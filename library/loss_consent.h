#pragma once

#include <string>

#include "base/errors.h"
#include "library/trash.h"
#include "library/trashless_folders.h"

namespace tavuno {

// Whether a file that the trash cannot take may be removed for good. Nobody
// has agreed unless told so: an exercise is never lost without a question.
struct LossConsent {
  // The user agreed for this one save or delete.
  bool this_time = false;
  // Folders on drives without a trash that the user agreed to earlier in
  // this run; may be null.
  const TrashlessFolders* trashless_folders = nullptr;

  bool Allows(const TrashRefusal& refusal, const std::string& folder) const;
};

// The trash could not take a file in `Folder()` that a save or delete would
// otherwise lose, and nobody has agreed to lose it; nothing was changed. The
// window asks the user and, on OK, does the same again with
// `LossConsent::this_time`.
class TrashRefusedError : public AppError {
 public:
  TrashRefusedError(TrashRefusal refusal, std::string folder);

  const TrashRefusal& Refusal() const { return refusal_; }
  const std::string& Folder() const { return folder_; }

 private:
  TrashRefusal refusal_;
  std::string folder_;
};

}  // namespace tavuno
