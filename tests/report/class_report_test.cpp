/*
 * Checks the class report from the pupils' SQLite files through to the finished HTML page and CSV.
 * The fixture gives each test its own class folder with an empty progress folder inside, and sets
 * Beijing time. One test reads a small class into a ClassTally and compares what Finish returns
 * with numbers worked out by hand; another feeds the tally directly, pupil by pupil, with
 * BeginPupil, AddEvent and then EndPupil or AbandonPupil. The others write a report with
 * WriteClassReport, or by running the tavuno program under another account, and look at the files
 * on disk or the error raised.
 */
#include "report/class_report.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "classroom/progress_schema.h"
#include "report/class_tally.h"
#include "report/progress_reader.h"
#include "report/record_owner.h"
#include "report/report_page.h"
#include "tests/report/pupil_file_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

// The minute a file was last written, as the report shows the hand-in.
std::string LocalMinuteOf(const std::string& path) {
  struct stat status {};
  // A file that cannot be examined gives "?", which matches no CSV cell, so the comparison fails
  // visibly.
  if (::stat(path.c_str(), &status) != 0) return "?";
  struct tm local {};
  ::localtime_r(&status.st_mtim.tv_sec, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// The report's days are the teacher's local days: Beijing time here.
class ClassReportTest : public ::testing::Test {
 protected:
  // The members are built before SetUp, so TZ is already set here. localtime_r need not reread TZ
  // by itself, which is why tzset is called.
  void SetUp() override {
    ::tzset();
    std::filesystem::create_directories(class_ / "progress");
    progress_ = class_ / "progress";
  }
  void TearDown() override { ::tzset(); }

  // Three pupils whose numbers are worked out by hand below, a corrupt file,
  // a hand-in still being written and a stray file. All files have one
  // owner, this account: two are records of a shared PC, told apart by 学号.
  void WriteHandMadeClass() {
    // Passes 画正方形 at the second check and 猜数字 at the first. The last event, at 17:00 UTC, is 01:00
    // on the 15th in Beijing, so it shows whether days are taken in local time.
    testing::WritePupil(progress_ + "/zhang.sqlite3",
                        {{"account", me_}, {"student_id", "20260101"}, {"name", "张三"}},
                        {
                            {"2026-12-14T01:00:00Z", "画正方形", "check", "error", "NameError", 3},
                            {"2026-12-14T01:05:00Z", "画正方形", "check", "same"},
                            {"2026-12-14T01:10:00Z", "猜数字", "check", "same"},
                            {"2026-12-14T17:00:00Z", "猜数字", "loaded"},
                        });
    // The first pass at 画正方形 is the fourth check; the "different" after it must neither undo the
    // pass nor raise the count. The last three events start at 16:30 UTC on the 15th, which is
    // 00:30 on the 16th in Beijing, and one of them has no exercise title.
    testing::WritePupil(
        progress_ + "/20260102.sqlite3", {{"student_id", "20260102"}},
        {
            {"2026-12-14T02:00:00Z", "画正方形", "loaded"},
            {"2026-12-14T02:00:00Z", "画正方形", "check", "error", "NameError", 3},
            {"2026-12-14T02:01:00Z", "画正方形", "check", "error", "SyntaxError", 5},
            {"2026-12-14T02:02:00Z", "画正方形", "check", "different"},
            {"2026-12-14T02:03:00Z", "画正方形", "check", "same"},
            {"2026-12-14T02:04:00Z", "画正方形", "check", "different"},
            {"2026-12-15T16:30:00Z", "", "check", "error", "NameError", 1},
            {"2026-12-15T16:31:00Z", "猜数字", "check", "not_run"},
            {"2026-12-15T16:32:00Z", "猜数字", "check", "time_limit"},
        });
    // This pupil only opened an exercise and never checked it. With no student_id and no name, the
    // account is what the report can show.
    testing::WritePupil(progress_ + "/c.sqlite3", {{"account", me_}},
                        {{"2026-12-13T05:00:00Z", "画正方形", "loaded"}});
    // The right file name but no SQLite header, so SQLite itself refuses it. The two files after
    // this one must be passed over without being listed as skipped.
    testing::WriteFile(progress_ + "/broken.sqlite3", std::string(4096, 'x'));
    testing::WriteFile(progress_ + "/.zhang.sqlite3.Ab12Cd", "half");
    testing::WriteFile(progress_ + "/notes.txt", "");
  }

  testing::ScopedEnv time_zone_{"TZ", "Asia/Shanghai"};
  testing::TempDir class_;
  std::string progress_;
  const std::string me_ = AccountName(::geteuid()).value_or(std::to_string(::geteuid()));
};

TEST_F(ClassReportTest, NumbersOfAHandMadeClass) {
  WriteHandMadeClass();
  ClassTally tally;
  ReadClassProgress(class_.path().string(), tally);
  const ClassStatistics statistics = tally.Finish();

  EXPECT_EQ(statistics.exercises, 2);
  // The second pupil has eight "check" events, of which seven count.
  EXPECT_EQ(statistics.checks, 3 + 7);
  // Tried and passed count pairs of pupil and exercise: 2 + 2 tried, 2 + 1 passed.
  EXPECT_EQ(statistics.tried, 4);
  EXPECT_EQ(statistics.passed, 3);

  ASSERT_EQ(statistics.pupils.size(), 3u);
  const auto pupil = [&](const std::string& name) {
    for (const PupilSummary& summary : statistics.pupils)
      if (summary.name == name) return summary;
    // ASSERT macros cannot be used in a lambda that returns a value, so a missing name is recorded
    // as a failure and an empty summary lets the test go on.
    ADD_FAILURE() << "no pupil " << name;
    return PupilSummary{};
  };
  const PupilSummary b = pupil("20260102");
  EXPECT_EQ(b.exercises_tried, 2);
  EXPECT_EQ(b.exercises_passed, 1);
  EXPECT_EQ(b.passed_at_first_check, 0);
  EXPECT_EQ(b.commonest_error, "NameError");
  EXPECT_EQ(b.last_day, "2026-12-16");
  const PupilSummary c = pupil(me_);
  // Loading an exercise is not trying it, yet it still sets the pupil's last day.
  EXPECT_EQ(c.exercises_tried, 0);
  EXPECT_EQ(c.commonest_error, "");
  EXPECT_EQ(c.last_day, "2026-12-13");
  const PupilSummary zhang = pupil("张三（20260101）");
  EXPECT_EQ(zhang.exercises_tried, 2);
  EXPECT_EQ(zhang.exercises_passed, 2);
  // Only 猜数字 was right at once; 画正方形 began with a NameError.
  EXPECT_EQ(zhang.passed_at_first_check, 1);
  EXPECT_EQ(zhang.last_day, "2026-12-15");

  ASSERT_EQ(statistics.exercise_rows.size(), 2u);
  const ExerciseSummary& guess = statistics.exercise_rows[0];
  EXPECT_EQ(guess.title, "猜数字");
  EXPECT_EQ(guess.pupils_tried, 2);
  EXPECT_EQ(guess.pupils_passed, 1);
  // Only the pupil who passed enters the median, with one check.
  EXPECT_EQ(guess.median_checks_to_pass, 1.0);
  EXPECT_EQ(guess.commonest_error, "");
  const ExerciseSummary& square = statistics.exercise_rows[1];
  EXPECT_EQ(square.title, "画正方形");
  EXPECT_EQ(square.pupils_tried, 2);
  EXPECT_EQ(square.pupils_passed, 2);
  // The two pupils needed 2 and 4 checks, and (2 + 4) / 2 is 3.
  EXPECT_EQ(square.median_checks_to_pass, 3.0);
  EXPECT_EQ(square.commonest_error, "NameError");
  EXPECT_EQ(square.commonest_error_line, 3);

  // The days run from the first check to the last, and a day between them without checks is kept
  // as 0. The 13th is absent because an exercise was only loaded then. The 14th has 3 + 5 checks.
  const std::vector<std::pair<std::string, long>> per_day = {
      {"2026-12-14", 8}, {"2026-12-15", 0}, {"2026-12-16", 2}};
  EXPECT_EQ(statistics.checks_per_day, per_day);

  ASSERT_EQ(statistics.skipped.size(), 1u);
  EXPECT_EQ(statistics.skipped[0].file, "broken.sqlite3");
  EXPECT_EQ(statistics.skipped[0].reason, "无法读取（file is not a database）");
}

TEST_F(ClassReportTest, MedianOfAnEvenCount) {
  ClassTally tally;
  for (int checks : {1, 2, 4, 7}) {
    tally.BeginPupil(std::to_string(checks));
    // Each pupil passes at exactly the check their name gives: pupil "4" has three "different" and
    // then one "same".
    for (int i = 1; i <= checks; ++i) {
      tally.AddEvent({"2026-12-14T01:00:00Z", "x", "check", i == checks ? "same" : "different"});
    }
    tally.EndPupil();
  }
  // A pupil whose file fails half-way leaves nothing behind.
  tally.BeginPupil("half");
  tally.AddEvent({"2026-12-14T01:00:00Z", "x", "check", "different"});
  tally.AbandonPupil();
  const ClassStatistics statistics = tally.Finish();
  // The middle two of 1, 2, 4 and 7 are 2 and 4, so the median is 3. Had the abandoned pupil
  // stayed, the two counts below would be 5.
  EXPECT_EQ(statistics.exercise_rows.at(0).median_checks_to_pass, 3.0);
  EXPECT_EQ(statistics.exercise_rows.at(0).pupils_tried, 4);
  EXPECT_EQ(statistics.pupils.size(), 4u);
}

TEST_F(ClassReportTest, PageAndCsvOnDisk) {
  WriteHandMadeClass();
  // A pupil may call themselves anything; the page shows it as text.
  testing::WritePupil(progress_ + "/x.sqlite3",
                      {{"student_id", "x"}, {"name", "<script>alert(1)</script>&"}},
                      {{"2026-12-14T03:00:00Z", "\"<b>粗</b>\"", "check", "same"}});
  // A name that a spreadsheet would run as a formula, in a file without events, which must still
  // get a row.
  testing::WritePupil(progress_ + "/y.sqlite3",
                      {{"student_id", "y"}, {"name", "=HYPERLINK(\"http://x\")"}}, {});
  const auto before = std::filesystem::last_write_time(progress_ + "/zhang.sqlite3");
  const std::string page = class_ / "报告.html";
  WriteClassReport(class_.path().string(), page);

  const std::string html = testing::ReadFile(page);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("@page { size: A4"), std::string::npos);
  EXPECT_NE(html.find("<td>张三（20260101）</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>NameError（第 3 行）</td>"), std::string::npos);
  EXPECT_NE(html.find("broken.sqlite3"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;&amp;"), std::string::npos);
  EXPECT_NE(html.find("&quot;&lt;b&gt;粗&lt;/b&gt;&quot;"), std::string::npos);
  // The page has no script or b element of its own, so finding either tag would mean pupil text
  // got through unescaped.
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  // Nothing from the network: both charts are inside the page.
  EXPECT_EQ(html.find("src=\"http"), std::string::npos);
  // The search is for the attribute and not for a bare "http", since one pupil's name contains an
  // address that is rightly shown as text.
  EXPECT_EQ(html.find("href=\"http"), std::string::npos);
  std::size_t charts = 0;
  for (std::size_t at = html.find("src=\"data:image/svg+xml;base64,"); at != std::string::npos;
       at = html.find("src=\"data:image/svg+xml;base64,", at + 1)) {
    ++charts;
  }
  EXPECT_EQ(charts, 2u);

  const std::string csv = testing::ReadFile(class_ / "报告.csv");
  // The CSV starts with a UTF-8 byte order mark, by which spreadsheet programs recognise the
  // encoding. A hex escape takes in every hex digit after it, so a heading beginning with 0-9 or
  // A-F would need a separate literal.
  ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF学生,做过的习题,"));
  const std::string handed_in = LocalMinuteOf(progress_ + "/zhang.sqlite3");
  // The leading line break ties the match to the start of a row. 50% is one of two exercises right
  // at the first check.
  EXPECT_NE(csv.find("\r\n张三（20260101）,2,2,50%,NameError,2026-12-15," + handed_in + "\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\r\n20260102,2,1,0%,NameError,2026-12-16,"), std::string::npos);
  EXPECT_NE(csv.find("\r\n画正方形,2,2,3,NameError（第 3 行）\r\n"), std::string::npos);
  // The apostrophe before "=" makes the cell text, and the quotes inside are doubled because the
  // cell is quoted. With nothing tried there is no share to give, hence the dash.
  EXPECT_NE(csv.find("\r\n\"'=HYPERLINK(\"\"http://x\"\")（y）\",0,0,—,,,"), std::string::npos);

  // Read, never written: no journal, the pupils' files as they were.
  EXPECT_EQ(std::filesystem::last_write_time(progress_ + "/zhang.sqlite3"), before);
  for (const auto& entry : std::filesystem::directory_iterator(progress_)) {
    EXPECT_FALSE(entry.path().string().ends_with("-journal")) << entry.path();
  }
}

TEST_F(ClassReportTest, AProgressFolderThatCannotBeReadIsAnError) {
  try {
    WriteClassReport(class_ / "nowhere", class_ / "报告.html");
    ADD_FAILURE() << "no error";
  } catch (const AppError& error) {
    // The message names the progress folder inside the class folder, not the class folder that was
    // passed in, and ends with the system's reason.
    EXPECT_EQ(std::string(error.what()), "无法读取学习记录文件夹 " + (class_ / "nowhere/progress") +
                                             "：No such file or directory");
  }
  EXPECT_FALSE(std::filesystem::exists(class_ / "报告.html"));
}

// The page and the CSV take the place of the ones before whole, readable
// by the browser of any account, and leave no temporary file beside them.
TEST_F(ClassReportTest, TheNewPageTakesThePlaceOfTheOldOne) {
  WriteHandMadeClass();
  const std::string page = class_ / "报告.html";
  testing::WriteFile(page, "old page");
  // The mode checked below depends on the umask, which belongs to the whole process, so it is
  // fixed for this one call and put back.
  const mode_t umask_before = ::umask(022);
  WriteClassReport(class_.path().string(), page);
  ::umask(umask_before);

  EXPECT_NE(testing::ReadFile(page).find("<td>张三（20260101）</td>"), std::string::npos);
  for (const std::string& file : {page, class_ / "报告.csv"}) {
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0) << file;
    // 0666 without the bits of umask 022 is 0644. The mask 07777 drops the file type but keeps the
    // special bits in the comparison.
    EXPECT_EQ(status.st_mode & 07777, 0644u) << file;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(class_.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified. Sorting goes by bytes, so the ASCII name comes before the
  // Chinese ones.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"progress", "报告.csv", "报告.html"}));
}

TEST_F(ClassReportTest, APageThatCannotBeWrittenIsAnError) {
  WriteHandMadeClass();
  const std::string page = class_ / "nowhere/报告.html";
  try {
    WriteClassReport(class_.path().string(), page);
    ADD_FAILURE() << "no error";
  } catch (const AppError& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("无法写入 " + page + "：")) << error.what();
  }
  // The report does not create a missing output folder.
  EXPECT_FALSE(std::filesystem::exists(class_ / "nowhere"));
}

// Without the teachers' group a teacher cannot read the pupils' files; the
// page says so for each rather than calling them damaged.
TEST_F(ClassReportTest, FilesThatMayNotBeReadAreNamed) {
  WriteHandMadeClass();
  const std::string line = "setpriv --reuid=65534 --regid=65534 --clear-groups true";
  // Only root can switch to another account, and setpriv may be absent, so a harmless trial run
  // decides whether the test can go on.
  if (::geteuid() != 0 || std::system(line.c_str()) != 0) GTEST_SKIP() << "needs root";
  ::chmod(class_.path().c_str(), 0755);
  ::chmod(progress_.c_str(), 0755);
  ::chmod((progress_ + "/zhang.sqlite3").c_str(), 0600);
  const std::string page = class_ / "page.html";
  // The other account has no right to write in the class folder, so it writes its page in /tmp and
  // the outer shell, still root, copies it. That shell expands $$ everywhere, so each command
  // names the same file. The cd gives the program a working folder it may enter.
  const std::string report = "cd / && setpriv --reuid=65534 --regid=65534 --clear-groups '" +
                             std::string(TAVUNO_BINARY_DIR) + "/tavuno' --class-report '" +
                             class_.path().string() +
                             "' --output /tmp/tavuno-report-$$.html "
                             ">/dev/null && cat /tmp/tavuno-report-$$.html > '" +
                             page + "'; rm -f /tmp/tavuno-report-$$.html /tmp/tavuno-report-$$.csv";
  ASSERT_EQ(std::system(report.c_str()), 0);
  const std::string html = testing::ReadFile(page);
  EXPECT_NE(html.find("<li>zhang.sqlite3：没有读取权限"), std::string::npos) << html;
  // One unreadable file must not keep the other pupils off the page.
  EXPECT_NE(html.find("<td>20260102</td>"), std::string::npos);
}

}  // namespace
}  // namespace tavuno
