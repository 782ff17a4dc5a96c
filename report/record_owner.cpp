#include "report/record_owner.h"

#include <pwd.h>

#include <vector>

namespace tavuno {

std::optional<std::string> AccountName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return std::nullopt;
  }
  return std::string(found->pw_name);
}

RecordAttribution AttributeRecord(uid_t owner, const std::optional<std::string>& owner_account,
                                  const RecordClaims& claims) {
  RecordAttribution attribution;
  attribution.owner = owner_account ? *owner_account : std::to_string(owner);
  attribution.pupil = std::to_string(owner);
  attribution.display_name = attribution.owner;
  // Without a name for the owner there is nothing to hold the claim against;
  // the file still counts only for the number.
  if (owner_account && !claims.account.empty() && claims.account != *owner_account) {
    attribution.suspect = "文件属于账户 " + *owner_account + "，里面却写着账户 " + claims.account;
  }
  if (!claims.student_id.empty()) {
    attribution.shared_account = true;
    attribution.pupil += "/" + claims.student_id;
    attribution.display_name =
        claims.name.empty() ? claims.student_id : claims.name + "（" + claims.student_id + "）";
  }
  return attribution;
}

}  // namespace tavuno
