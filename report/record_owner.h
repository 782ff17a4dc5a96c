#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace tavuno {

// The account that owns a file, as the teacher's system knows it; nullopt
// when it knows no account of that number.
std::optional<std::string> AccountName(uid_t uid);

// What a record says about itself. Any pupil can write any of it.
struct RecordClaims {
  std::string account;
  // Set only by a shared PC, which asks each pupil who they are.
  std::string student_id;
  std::string name;
};

struct RecordAttribution {
  // Files of one pupil share it: the owner, and the 学号 on a shared PC.
  std::string pupil;
  std::string display_name;
  // The owner's account name, or its number when the system knows none.
  std::string owner;
  // The owner is an account many pupils share: only the record itself says
  // which pupil it is.
  bool shared_account = false;
  // Not empty when the file claims another owner: why it is not counted.
  std::string suspect;
};

// A record counts for the account that owns the file, whatever its name or
// contents say. A file whose contents name another account than its owner
// is suspect: someone made it under another pupil's name. Records of a
// shared PC are kept apart by their 学号, which the pupils typed in.
RecordAttribution AttributeRecord(uid_t owner, const std::optional<std::string>& owner_account,
                                  const RecordClaims& claims);

}  // namespace tavuno
