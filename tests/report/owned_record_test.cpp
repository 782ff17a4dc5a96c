// Records credited by the account that owns each file. The files are given
// to other accounts, so this needs root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "classroom/hand_in_command.h"
#include "classroom/setup_class.h"
#include "report/class_report.h"
#include "report/class_tally.h"
#include "report/progress_reader.h"
#include "report/record_owner.h"
#include "tests/report/pupil_file_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

// Builds class folders whose files belong to different accounts and checks how the report shares
// them out. In the first two tests HandIn writes a record, gives it to an account and sets its
// modification time, which the report shows as the hand-in time. ReadClassProgress then feeds a
// ClassTally whose Finish gives the statistics, or WriteClassReport writes the page. The last test
// goes through the hand-in program itself, run under each pupil's account. Account names are
// looked up from the numbers, since the expected file names, claims and messages are built from
// them.
constexpr uid_t kDaemon = 1;
constexpr uid_t kBin = 2;
constexpr uid_t kNoEntry = 61001;
// Stands for the one account of a shared PC.
constexpr uid_t kShared = 65534;

class OwnedRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no chown is tried without the
    // rights for it.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other accounts";
    ::tzset();
    std::filesystem::create_directories(progress_);
  }
  void TearDown() override { ::tzset(); }

  // A file of `owner` handed in at `handed_in_utc`, with one check per
  // entry of `verdicts`.
  void HandIn(const std::string& file, uid_t owner, const char* handed_in_utc,
              const std::vector<std::pair<const char*, std::string>>& pupil,
              const std::vector<const char*>& verdicts) {
    std::vector<testing::Event> events;
    for (const char* verdict : verdicts)
      events.push_back({"2026-12-14T01:00:00Z", "x", "check", verdict});
    const std::string path = progress_ + "/" + file;
    testing::WritePupil(path, pupil, events);
    // The ASSERT macros return from this helper alone; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    // Zeroed first, as strptime fills in just the fields its format names.
    struct tm utc {};
    ASSERT_TRUE(::strptime(handed_in_utc, "%Y-%m-%dT%H:%M:%SZ", &utc));
    // Set after the database is closed, since writing to it would move the modification time
    // again. timegm reads the fields as UTC whatever TZ says.
    const timespec times[2] = {{::timegm(&utc), 0}, {::timegm(&utc), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  // Fixes the zone at UTC+8, so the expected local times do not depend on the machine's own
  // setting.
  testing::ScopedEnv time_zone_{"TZ", "Asia/Shanghai"};
  testing::TempDir class_;
  // Members are built in the order they are declared, so class_ has to stand before this.
  const std::string progress_ = class_ / "progress";
  const std::string daemon_ = AccountName(kDaemon).value_or("?");
  const std::string bin_ = AccountName(kBin).value_or("?");
  const std::string shared_ = AccountName(kShared).value_or("?");
};

TEST_F(OwnedRecordTest, EachFileCountsForItsOwnerOnly) {
  // The number has to be free on this machine, because the report is expected to show the bare
  // 61001 as this pupil's name.
  ASSERT_EQ(AccountName(kNoEntry), std::nullopt);
  // daemon planted a file under bin's name, with bin's account inside; bin's
  // hand-in went under another name.
  HandIn(bin_ + ".sqlite3", kDaemon, "2026-12-15T10:00:00Z", {{"account", bin_}},
         std::vector<const char*>(10, "same"));
  HandIn(bin_ + "-2.sqlite3", kBin, "2026-12-15T11:48:00Z", {{"account", bin_}},
         {"different", "same"});
  // Two copies of daemon's own record: only the newer counts.
  HandIn(daemon_ + ".sqlite3", kDaemon, "2026-12-15T09:00:00Z", {{"account", daemon_}}, {"same"});
  // A day older than daemon's other file, though its name sorts before it, so picking the first
  // file by name would keep the wrong copy.
  HandIn("a.sqlite3", kDaemon, "2026-12-14T09:00:00Z", {{"account", daemon_}},
         {"different", "different", "different"});
  // An account this system does not know: counted under its number.
  HandIn("x.sqlite3", kNoEntry, "2026-12-15T08:00:00Z", {{"account", bin_}}, {"same"});
  // One account for a room of pupils, told apart only by what they typed.
  HandIn("20260101.sqlite3", kShared, "2026-12-15T07:00:00Z",
         {{"account", shared_}, {"student_id", "20260101"}, {"name", "张三"}}, {"same"});
  HandIn("20260102.sqlite3", kShared, "2026-12-15T07:30:00Z",
         {{"account", shared_}, {"student_id", "20260102"}, {"name", "李四"}}, {"different"});

  ClassTally tally;
  ReadClassProgress(class_.path().string(), tally);
  const ClassStatistics statistics = tally.Finish();

  std::vector<std::string> names;
  for (const PupilSummary& pupil : statistics.pupils) names.push_back(pupil.name);
  std::vector<std::string> expected = {bin_, daemon_, "61001", "张三（20260101）",
                                       "李四（20260102）"};
  // The names are compared in the order Finish returned them, so this also requires the pupils to
  // come sorted by name.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  // Two from bin's own file and one each from daemon's newer file, the unknown account's file and
  // the two shared ones make 6. Counting the planted file would give 16, counting daemon's older
  // copy 9.
  EXPECT_EQ(statistics.checks, 2 + 1 + 1 + 1 + 1);
  for (const PupilSummary& pupil : statistics.pupils) {
    if (pupil.name == bin_) {
      // Handed in at 11:48 UTC, eight hours behind Shanghai.
      EXPECT_EQ(pupil.last_hand_in, "2026-12-15 19:48");
    } else if (pupil.name == daemon_) {
      EXPECT_EQ(pupil.last_hand_in, "2026-12-15 17:00");
    }
  }

  // x.sqlite3 claims bin's account too, but its owner has no account name to set against the
  // claim, so it is not suspect.
  ASSERT_EQ(statistics.suspect.size(), 1u);
  EXPECT_EQ(statistics.suspect[0].file, bin_ + ".sqlite3");
  EXPECT_EQ(statistics.suspect[0].reason, "文件属于账户 " + daemon_ + "，里面却写着账户 " + bin_);
  ASSERT_EQ(statistics.skipped.size(), 1u);
  EXPECT_EQ(statistics.skipped[0].file, "a.sqlite3");
  EXPECT_EQ(statistics.skipped[0].reason,
            "和 " + daemon_ + ".sqlite3 是同一个学生的记录，这份较旧");
  // Two files belong to this account, yet it is listed once.
  EXPECT_EQ(statistics.shared_accounts, std::vector<std::string>{shared_});
}

TEST_F(OwnedRecordTest, ThePageNamesSuspectFilesAndSharedAccounts) {
  HandIn(bin_ + ".sqlite3", kDaemon, "2026-12-15T10:00:00Z", {{"account", bin_}}, {"same"});
  HandIn(bin_ + "-2.sqlite3", kBin, "2026-12-15T11:48:00Z", {{"account", bin_}}, {"same"});
  HandIn("7.sqlite3", kShared, "2026-12-15T07:00:00Z",
         {{"account", shared_}, {"student_id", "7"}, {"name", "张三"}}, {"same"});
  const std::string page = class_ / "报告.html";
  WriteClassReport(class_.path().string(), page);
  const std::string html = testing::ReadFile(page);
  // One string spans the heading, the list's start and its first item, so the planted file has to
  // come first in the list.
  EXPECT_NE(
      html.find("<p class=\"skipped\">以下文件可疑，没有计入：</p>\n<ul class=\"skipped\">\n<li>" +
                bin_ + ".sqlite3：文件属于账户 " + daemon_ + "，里面却写着账户 " + bin_ + "</li>"),
      std::string::npos)
      << html;
  EXPECT_NE(
      html.find("账户 " + shared_ +
                " 由多名学生共用：这台电脑上的记录无法按账户分辨，学号和名字是学生自己填的。"),
      std::string::npos);
  EXPECT_NE(html.find("<th>最后交作业</th>"), std::string::npos);
  EXPECT_NE(html.find("<td>" + bin_ + "</td>"), std::string::npos);
  // The closing row tag requires the time to be the last cell of its row.
  EXPECT_NE(html.find("<td>2026-12-15 19:48</td></tr>"), std::string::npos);
  EXPECT_NE(html.find("<td>张三（7）</td>"), std::string::npos);
}

// The whole story through the real program: daemon hands its own record in
// under bin's name before bin's first hand-in. bin's record goes in under
// another name, and the report credits each file to its owner.
TEST_F(OwnedRecordTest, APlantedFileNeitherBlocksNorBecomesAnotherPupilsRecord) {
  // Probes with the same switch of account that bin's hand-in needs, so the test is skipped where
  // that cannot work.
  if (std::system("setpriv --reuid=2 --regid=2 --clear-groups true") != 0) {
    GTEST_SKIP() << "needs setpriv";
  }
  ::chmod(class_.path().c_str(), 0755);
  std::filesystem::remove_all(progress_);
  SetUpClassFolder(class_ / "class", std::nullopt);
  const std::string folder = class_ / "class";
  // daemon's record names nobody, so only the owner can tell whose it is.
  const auto hand_in = [&](uid_t pupil, const std::string& account, const char* verdict,
                           const std::string& name) {
    const std::string home = class_ / ("home-" + account);
    std::filesystem::create_directories(home);
    testing::WritePupil(
        home + "/progress.sqlite3",
        pupil == kDaemon ? std::vector<std::pair<const char*, std::string>>{}
                         : std::vector<std::pair<const char*, std::string>>{{"account", account}},
        {{"2026-12-14T01:00:00Z", "x", "check", verdict}});
    // Closes the home to other accounts. Once it is chowned below, the program has to run as this
    // pupil, or as root, to reach the record.
    std::filesystem::permissions(home, std::filesystem::perms::owner_all);
    EXPECT_EQ(::chown(home.c_str(), pupil, pupil), 0);
    EXPECT_EQ(::chown((home + "/progress.sqlite3").c_str(), pupil, pupil), 0);
    std::string line = "setpriv --reuid=" + std::to_string(pupil) +
                       " --regid=" + std::to_string(pupil) +
                       " --clear-groups '" TAVUNO_BINARY_DIR "/tavuno' " + kHandInOption;
    // The single quotes keep the shell from splitting or expanding an argument, provided it holds
    // no single quote itself.
    for (const std::string& argument : HandInArguments(home + "/progress.sqlite3", folder, name))
      line += " '" + argument + "'";
    return std::system(line.c_str());
  };
  // The verdicts differ so that a mix-up shows: daemon's "different" passes no exercise, bin's
  // "same" passes one.
  ASSERT_EQ(hand_in(kDaemon, daemon_, "different", bin_), 0);
  ASSERT_EQ(hand_in(kBin, bin_, "same", bin_), 0);

  ClassTally tally;
  ReadClassProgress(folder, tally);
  const ClassStatistics statistics = tally.Finish();
  ASSERT_EQ(statistics.pupils.size(), 2u);
  // Pupils come sorted by name, so comparing the two names gives each one's index whatever the
  // accounts are called here.
  const PupilSummary& bin = statistics.pupils[bin_ < daemon_ ? 0 : 1];
  const PupilSummary& daemon = statistics.pupils[bin_ < daemon_ ? 1 : 0];
  EXPECT_EQ(bin.name, bin_);
  EXPECT_EQ(bin.exercises_passed, 1);
  EXPECT_FALSE(bin.last_hand_in.empty());
  EXPECT_EQ(daemon.name, daemon_);
  EXPECT_EQ(daemon.exercises_passed, 0);
  // daemon's file was handed in under bin's name but holds no account claim, so nothing inside it
  // contradicts its owner.
  EXPECT_TRUE(statistics.suspect.empty());
}

}  // namespace
}  // namespace tavuno
