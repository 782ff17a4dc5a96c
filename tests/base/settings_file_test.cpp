/*
 * Checks how settings text is cut into entries and which files are read at all. The parsing table
 * works on strings alone; the file tests put real files into temporary folders, change their kind,
 * mode or owner, and look at the state that ReadSettingsFile reports. A file that is refused must
 * give no entries.
 */
#include "base/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavuno {

// GoogleTest finds this through the namespace of its argument, so it cannot move into the unnamed
// namespace below. Without it a failed comparison would not show keys and values in readable form.
void PrintTo(const SettingsEntry& entry, std::ostream* out) {
  *out << "'" << entry.key << "' = '" << entry.value << "'";
}

namespace {

struct ParseRow {
  const char* what;
  std::string text;
  std::vector<SettingsEntry> expected;
};

TEST(ParseSettingsTest, Table) {
  // A repeated key stays as two entries in file order, leaving the choice to the caller. The
  // byte-order mark has a string literal of its own because a \x escape takes all hex digits after
  // it and would swallow the C of ClassFolder.
  const ParseRow rows[] = {
      {"lines in order, a key twice",
       "AiModel=a\nAiApiKey=k\nAiModel=b\n",
       {{"AiModel", "a"}, {"AiApiKey", "k"}, {"AiModel", "b"}}},
      {"'=' in the value", "AiApiKey=sk-a=b==\n", {{"AiApiKey", "sk-a=b=="}}},
      {"the value as written, spaces and all",
       "AiSystemPrompt=  只用 turtle，#不要 import os  \n",
       {{"AiSystemPrompt", "  只用 turtle，#不要 import os  "}}},
      {"white space around the key",
       "  \tClassFolder =/srv/class\n",
       {{"ClassFolder", "/srv/class"}}},
      {"an empty value", "AiModel=\n", {{"AiModel", ""}}},
      {"CR LF and lone CR",
       "ClassFolder=/srv/class\r\nSharedAccount=yes\rAiModel=m",
       {{"ClassFolder", "/srv/class"}, {"SharedAccount", "yes"}, {"AiModel", "m"}}},
      {"a byte-order mark at the start",
       "\xEF\xBB\xBF"
       "ClassFolder=/srv/class\n",
       {{"ClassFolder", "/srv/class"}}},
      {"comments, blank lines, lines without a key or without '='",
       "# 七年级二班\n  #AiApiKey=old\n\n   \n=orphan\n  =x\njust words\nAiApiKey=new",
       {{"AiApiKey", "new"}}},
      {"nothing", "", {}},
  };
  for (const ParseRow& row : rows) {
    EXPECT_EQ(ParseSettings(row.text), row.expected) << row.what;
  }
}

struct FileRow {
  const char* what;
  mode_t mode;
  SettingsFileTrust trust;
  SettingsFileState expected;
};

// Together 066, reading and writing by group and others. Mode 0640 shares the bit 040 with it and
// is refused; 0600 shares none.
constexpr mode_t kSecretBits = S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH;

TEST(ReadSettingsFileTest, TheModeDecidesWhetherTheFileIsRead) {
  // Rows with {} use the default trust: 0644 passes, but 0664 and 0646 let someone else write and
  // are refused.
  const FileRow rows[] = {
      {"private", 0600, {.refused_mode_bits = kSecretBits}, SettingsFileState::kRead},
      {"a secret the group may read",
       0640,
       {.refused_mode_bits = kSecretBits},
       SettingsFileState::kTooOpen},
      {"a secret anyone may read",
       0604,
       {.refused_mode_bits = kSecretBits},
       SettingsFileState::kTooOpen},
      {"readable by all, written by us", 0644, {}, SettingsFileState::kRead},
      {"the group may write", 0664, {}, SettingsFileState::kTooOpen},
      {"anyone may write", 0646, {}, SettingsFileState::kTooOpen},
  };
  for (const FileRow& row : rows) {
    testing::TempDir dir;
    const std::string path = dir / "class.conf";
    testing::WriteFile(path, "ClassFolder=/srv/class\n");
    // Set explicitly, so that the umask of the test run has no say in the mode.
    ASSERT_EQ(::chmod(path.c_str(), row.mode), 0);
    const SettingsFile file = ReadSettingsFile(path, row.trust);
    EXPECT_EQ(file.state, row.expected) << row.what;
    const std::vector<SettingsEntry> read = {{"ClassFolder", "/srv/class"}};
    // A refused file gives an empty list, so a caller that overlooks the state still gets no
    // settings from it.
    EXPECT_EQ(file.entries,
              row.expected == SettingsFileState::kRead ? read : std::vector<SettingsEntry>{})
        << row.what;
  }
}

TEST(ReadSettingsFileTest, OnlyARegularFileIsRead) {
  testing::TempDir dir;
  // An empty path counts as a missing file, not as an error.
  EXPECT_EQ(ReadSettingsFile("", {}).state, SettingsFileState::kAbsent);
  EXPECT_EQ(ReadSettingsFile(dir / "missing.conf", {}).state, SettingsFileState::kAbsent);
  std::filesystem::create_directories(dir / "folder.conf");
  EXPECT_EQ(ReadSettingsFile(dir / "folder.conf", {}).state, SettingsFileState::kUnreadable);
  testing::WriteFile(dir / "real.conf", "AiModel=m\n");
  // The target is what gets judged. On Linux a link's own mode reads 0777, which the default trust
  // would refuse.
  std::filesystem::create_symlink(dir / "real.conf", dir / "link.conf");
  ::chmod((dir / "real.conf").c_str(), 0600);
  EXPECT_EQ(ReadSettingsFile(dir / "link.conf", {}).entries,
            (std::vector<SettingsEntry>{{"AiModel", "m"}}));
}

// Root's own file counts for the PC's settings, another account's never.
TEST(ReadSettingsFileTest, TheOwnerDecidesWhetherTheFileIsRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another account";
  testing::TempDir dir;
  const std::string path = dir / "class.conf";
  testing::WriteFile(path, "ClassFolder=/srv/class\n");
  ::chmod(path.c_str(), 0644);
  // Now the owner is neither root nor the account of this process, so root_may_own does not help.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  EXPECT_EQ(ReadSettingsFile(path, {.root_may_own = true}).state, SettingsFileState::kOtherOwner);
  ::chmod(path.c_str(), 0600);
  // Root opens any file; the owner is still another's.
  EXPECT_EQ(ReadSettingsFile(path, {}).state, SettingsFileState::kOtherOwner);
}

}  // namespace
}  // namespace tavuno
