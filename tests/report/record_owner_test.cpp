/*
 * Checks how a file's owner and the claims written inside it combine into a pupil key, a shown
 * name, a shared flag and a suspicion, and how account numbers become names. AttributeRecord gets
 * these as plain values, so its table needs no files or root.
 */
#include "report/record_owner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace tavuno {
namespace {

TEST(AttributeRecordTest, TheOwnerCountsAndAnotherNameIsSuspect) {
  struct Row {
    const char* what;
    // Empty when the system has no account for the owner's number; the number then serves as the
    // shown name.
    std::optional<std::string> owner_account;
    RecordClaims claims;
    std::string pupil, display_name;
    bool shared;
    std::string suspect;
  };
  // The claims are account, student id and name. Owner 1001 alone gives the key "1001"; with
  // student id 7 on a shared account it becomes "1001/7", which keeps pupils of one account apart.
  // The last row shows that a record can be shared and suspect at once.
  const Row rows[] = {
      {"own record", "wang", {"wang", "", ""}, "1001", "wang", false, ""},
      {"no claim at all", "wang", {"", "", ""}, "1001", "wang", false, ""},
      {"another pupil's name inside",
       "wang",
       {"li", "", ""},
       "1001",
       "wang",
       false,
       "文件属于账户 wang，里面却写着账户 li"},
      {"owner unknown to this system", std::nullopt, {"li", "", ""}, "1001", "1001", false, ""},
      {"a shared PC's pupil",
       "pc01",
       {"pc01", "20260101", "张三"},
       "1001/20260101",
       "张三（20260101）",
       true,
       ""},
      {"a shared PC's pupil without a name", "pc01", {"pc01", "7", ""}, "1001/7", "7", true, ""},
      {"a shared PC's record made by another account",
       "wang",
       {"pc01", "7", "李四"},
       "1001/7",
       "李四（7）",
       true,
       "文件属于账户 wang，里面却写着账户 pc01"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const RecordAttribution attribution = AttributeRecord(1001, row.owner_account, row.claims);
    EXPECT_EQ(attribution.pupil, row.pupil);
    EXPECT_EQ(attribution.display_name, row.display_name);
    EXPECT_EQ(attribution.shared_account, row.shared);
    EXPECT_EQ(attribution.suspect, row.suspect);
  }
}

TEST(AccountNameTest, KnownAndUnknownAccounts) {
  EXPECT_EQ(AccountName(0), "root");
  // Far above any account a Debian system hands out.
  EXPECT_EQ(AccountName(3999999999u), std::nullopt);
}

}  // namespace
}  // namespace tavuno
