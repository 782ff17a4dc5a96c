/*
 * Decides whether a file the trash refused may be lost for good, and carries the refusal to the
 * caller.
 */
#include "library/loss_consent.h"

#include <utility>

namespace tavuno {

bool LossConsent::Allows(const TrashRefusal& refusal, const std::string& folder) const {
  if (this_time) return true;
  return refusal.drive_has_no_trash && trashless_folders && trashless_folders->Contains(folder);
}

// The base is initialized first, so it reads the reason before the move empties it.
TrashRefusedError::TrashRefusedError(TrashRefusal refusal, std::string folder)
    : AppError("无法放进回收站（" + refusal.reason + "）"),
      refusal_(std::move(refusal)),
      folder_(std::move(folder)) {}

}  // namespace tavuno
