#include "classroom/class_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

// Merely an owner different from the account running the test, which has to be root to give a file
// away.
constexpr uid_t kOtherAccount = 65534;

struct ConfigFile {
  std::optional<std::string> text;  // empty: no file
  mode_t mode = 0644;
  bool other_owner = false;
};

// The expected folder is the cleaned one, without trailing slashes; no expected value means that
// no class is configured at all.
struct ConfigRow {
  std::string name;
  std::optional<std::string> environment;
  ConfigFile account;
  ConfigFile system;
  std::optional<ClassConfig> expected;
};

void Place(const std::string& path, const ConfigFile& file) {
  if (!file.text) return;
  testing::WriteFile(path, *file.text);
  ::chmod(path.c_str(), file.mode);
  if (file.other_owner) {
    ASSERT_EQ(::chown(path.c_str(), kOtherAccount, kOtherAccount), 0);
  }
}

TEST(ClassConfigTest, Table) {
  const std::vector<ConfigRow> rows = {
      {"nothing set: no class", std::nullopt, {}, {}, std::nullopt},
      {"the PC's file", std::nullopt, {}, {"ClassFolder=/srv/class\n"}, ClassConfig{"/srv/class"}},
      {"the account's file wins over the PC's",
       std::nullopt,
       {"ClassFolder=/home/teacher/7b\n"},
       {"ClassFolder=/srv/class\nSharedAccount=yes\n"},
       ClassConfig{"/home/teacher/7b", true}},
      {"the account's file may switch the shared account off",
       std::nullopt,
       {"SharedAccount=no\n"},
       {"ClassFolder=/srv/class\nSharedAccount=yes\n"},
       ClassConfig{"/srv/class", false}},
      {"the environment wins over both files",
       "/mnt/class/",
       {"ClassFolder=/home/teacher/7b\n"},
       {"ClassFolder=/srv/class\nSharedAccount=yes\n"},
       ClassConfig{"/mnt/class", true}},
      {"a relative folder is ignored, wherever it stands",
       "class",
       {"ClassFolder=class\n"},
       {"ClassFolder=/srv/class\n"},
       ClassConfig{"/srv/class"}},
      {"spaces, CR line ends and trailing slashes",
       std::nullopt,
       {},
       {"# 七年级二班\r\n  ClassFolder=/srv/七年级 二班//  \r\nSharedAccount=yes\r\n"},
       ClassConfig{"/srv/七年级 二班", true}},
      {"a byte-order mark before the first line",
       std::nullopt,
       {},
       {"\xEF\xBB\xBF"
        "ClassFolder=/srv/class\r\n"},
       ClassConfig{"/srv/class"}},
      {"a file others may write is not read",
       std::nullopt,
       {"ClassFolder=/tmp/anyone\n", 0666},
       {"ClassFolder=/srv/class\n"},
       ClassConfig{"/srv/class"}},
      {"a file the group may write is not read either",
       std::nullopt,
       {},
       {"ClassFolder=/srv/class\n", 0664},
       std::nullopt},
      {"a file others may only read is fine",
       std::nullopt,
       {"ClassFolder=/home/teacher/7b\n", 0644},
       {},
       ClassConfig{"/home/teacher/7b"}},
  };
  for (const ConfigRow& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    ClassConfigSources sources{row.environment, dir / "account.conf", dir / "system.conf"};
    Place(sources.account_file, row.account);
    Place(sources.system_file, row.system);
    const std::optional<ClassConfig> config = ReadClassConfig(sources);
    ASSERT_EQ(config.has_value(), row.expected.has_value());
    if (!config) continue;
    EXPECT_EQ(config->folder, row.expected->folder);
    EXPECT_EQ(config->shared_account, row.expected->shared_account);
  }
}

// Whoever owns the account's file decides where the pupil's record goes.
TEST(ClassConfigTest, FileOfAnotherAccountIsNotRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another account";
  testing::TempDir dir;
  ClassConfigSources sources{std::nullopt, dir / "account.conf", dir / "system.conf"};
  // The mode is the harmless 0644, so the owner is the only reason to refuse this file.
  Place(sources.account_file, {"ClassFolder=/tmp/theirs\n", 0644, true});
  EXPECT_FALSE(ReadClassConfig(sources).has_value());
  // With the PC's file added, its folder is used: a refused file counts as missing and does not
  // stop the search.
  Place(sources.system_file, {"ClassFolder=/srv/class\n"});
  EXPECT_EQ(ReadClassConfig(sources)->folder, "/srv/class");
}

// A FIFO in place of the file must not hold the start.
TEST(ClassConfigTest, FifoIsNotWaitedFor) {
  testing::TempDir dir;
  ClassConfigSources sources{std::nullopt, dir / "account.conf", dir / "system.conf"};
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
  // open would hang the test. Mode 0600 and the test's own ownership leave the file's kind as the
  // only thing wrong with it.
  ASSERT_EQ(::mkfifo(sources.account_file.c_str(), 0600), 0);
  EXPECT_FALSE(ReadClassConfig(sources).has_value());
}

TEST(ClassConfigTest, RealEnvironment) {
  testing::TempDir dir;
  // Points the account's configuration at the temporary folder, so the test neither reads nor
  // changes the file of whoever runs it.
  testing::ScopedEnv config_home{"XDG_CONFIG_HOME", dir.path().string()};
  testing::ScopedEnv folder{"TAVUNO_CLASS_FOLDER", ""};
  EXPECT_EQ(AccountClassConfigPath(), dir / "tavuno/class.conf");
  std::filesystem::create_directories(dir / "tavuno");
  testing::WriteFile(dir / "tavuno/class.conf", "ClassFolder=/srv/mine\n");
  EXPECT_EQ(ReadClassConfig()->folder, "/srv/mine");
  ::setenv("TAVUNO_CLASS_FOLDER", "/srv/from-env", 1);
  // The file from the step before is still there, so this also shows that the variable wins over
  // it and is read anew at each call.
  EXPECT_EQ(ReadClassConfig()->folder, "/srv/from-env");
}

}  // namespace
}  // namespace tavuno
