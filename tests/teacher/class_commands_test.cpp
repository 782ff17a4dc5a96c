// The teacher's commands of the real program, which run without a display.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

// The sanitizers' settings, which `env -i` would drop: without them a
// sanitized build would report the font set Fontconfig keeps as a leak, and
// a finding would go to standard error rather than to the run's reports.
std::string SanitizerSettings() {
  std::string settings;
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) settings += std::string(name) + "='" + value + "' ";
  }
  return settings;
}

struct Outcome {
  int status = -1;
  std::string output;  // standard output, and error too unless asked apart
};

class ClassCommandsTest : public ::testing::Test {
 protected:
  // Runs the program in the scratch folder, with only `environment` set and
  // an xdg-open that notes what it was asked to open.
  Outcome Tavuno(const std::string& arguments, const std::string& environment = "",
                 const std::string& wrapper = "") {
    return Run(arguments + " 2>&1", environment, wrapper);
  }

  // The same with standard error apart.
  Outcome Tavuno(const std::string& arguments, std::string& errors) {
    const std::string errors_file = dir_ / "stderr";
    Outcome outcome = Run(arguments + " 2>'" + errors_file + "'", "", "");
    errors = testing::ReadFile(errors_file);
    return outcome;
  }

  Outcome Run(const std::string& arguments, const std::string& environment,
              const std::string& wrapper) {
    const std::string line = "cd '" + dir_.path().string() + "' && env -i PATH='" + (dir_ / "bin") +
                             ":/usr/bin:/bin' HOME='" + (dir_ / "home") + "' " +
                             SanitizerSettings() + environment + " " + wrapper +
                             " '" TAVUNO_BINARY_DIR "/tavuno' " + arguments;
    Outcome outcome;
    FILE* pipe = ::popen(line.c_str(), "r");
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      outcome.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
  }

  void SetUp() override {
    std::filesystem::create_directories(dir_ / "bin");
    testing::WriteExecutable(dir_ / "bin/xdg-open",
                             "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + (dir_ / "opened") + "'\n");
  }

  testing::TempDir dir_;
};

TEST_F(ClassCommandsTest, ClassFolderIsWhatTheSettingsSay) {
  EXPECT_EQ(Tavuno("--class-folder").output, "");
  EXPECT_EQ(Tavuno("--class-folder", "TAVUNO_CLASS_FOLDER=/srv/7b/").output, "/srv/7b\n");
  EXPECT_EQ(Tavuno("--class-folder", "TAVUNO_CLASS_FOLDER=relative").output, "");
}

TEST_F(ClassCommandsTest, SetUpThenReport) {
  Outcome setup = Tavuno("--setup-class 'class 1'");
  EXPECT_EQ(setup.status, 0);
  EXPECT_NE(
      setup.output.find("已创建学习记录文件夹 " + (dir_ / "class 1/progress") + "（权限 1733）"),
      std::string::npos)
      << setup.output;
  EXPECT_EQ(Tavuno("--setup-class").status, 2);
  EXPECT_EQ(Tavuno("--setup-class /x --group no-such-group-here").output,
            "班级文件夹没有设置好：找不到用户组 no-such-group-here。\n");

  const std::string class_folder = "TAVUNO_CLASS_FOLDER='" + (dir_ / "class 1") + "'";
  Outcome report = Tavuno("--class-report", class_folder);
  EXPECT_EQ(report.status, 0) << report.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "班级报告.html"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "班级报告.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "opened"));
  // From the menu: into the home folder, and opened.
  std::filesystem::create_directories(dir_ / "home");
  report = Tavuno("--class-report --open", class_folder);
  EXPECT_EQ(report.status, 0) << report.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "home/班级报告.csv"));
  EXPECT_EQ(testing::ReadFile(dir_ / "opened"), (dir_ / "home/班级报告.html") + "\n");
}

// A record of a few kilobytes whose events are a view without end: the report refuses
// it at once and names it. `timeout` only stops a report that would run
// for ever.
TEST_F(ClassCommandsTest, ARecordThatIsAViewWithoutEndIsNamedNotRead) {
  std::filesystem::create_directories(dir_ / "class/progress");
  const std::string record = dir_ / "class/progress/b.sqlite3";
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(record.c_str(), &database), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(database,
                         "CREATE TABLE pupil(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                         "INSERT INTO pupil VALUES ('account', 'b');"
                         "CREATE VIEW events AS WITH RECURSIVE r(n) AS"
                         " (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS id,"
                         " '2026-12-14T01:00:00Z' AS time_utc, 'x' AS exercise, 'check' AS kind,"
                         " 'same' AS detail, NULL AS error_type, 0 AS error_line FROM r;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(database);
  ASSERT_LE(std::filesystem::file_size(record), 16384u);

  const Outcome report = Tavuno("--class-report class --output r.html", "", "timeout 60");
  EXPECT_EQ(report.status, 0) << report.output;
  EXPECT_NE(report.output.find("共 0 名学生，1 个文件没有计入（报告中列出）。"), std::string::npos)
      << report.output;
  EXPECT_NE(testing::ReadFile(dir_ / "r.html")
                .find("<li>b.sqlite3：不是 Tavuno 写的学习记录（视图 events、缺少表 events）</li>"),
            std::string::npos);
}

// From the menu nobody reads standard error: the browser shows why.
TEST_F(ClassCommandsTest, ReportWithoutAClassFolderOpensAnExplanation) {
  Outcome report = Tavuno("--class-report --open --output r.html");
  EXPECT_EQ(report.status, 1);
  EXPECT_NE(testing::ReadFile(dir_ / "r.html").find("没有设置班级文件夹"), std::string::npos);
  EXPECT_EQ(testing::ReadFile(dir_ / "opened"), (dir_ / "r.html") + "\n");
  EXPECT_EQ(Tavuno("--class-report").status, 1);
}

// Without a display too: a teacher at a console asks what the program does.
TEST_F(ClassCommandsTest, HelpNamesEveryCommand) {
  for (const char* asked : {"--help", "-h"}) {
    SCOPED_TRACE(asked);
    const Outcome help = Tavuno(asked);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("用法：\n")) << help.output;
    for (const char* command :
         {"--setup-class 班级文件夹 [--group 教师用户组]",
          "--class-report [班级文件夹] [--output 报告.html] [--open]", "--class-folder", "--help"})
      EXPECT_NE(help.output.find(command), std::string::npos) << command;
  }
}

constexpr char kSetupUsage[] = "用法：tavuno --setup-class 班级文件夹 [--group 教师用户组]\n";
constexpr char kReportUsage[] =
    "用法：tavuno --class-report [班级文件夹] [--output 报告.html] [--open]\n";

// Each command's options as GLib reads them: help on standard output, and a
// command used wrongly does nothing, says why and how it is used, and ends
// with 2.
TEST_F(ClassCommandsTest, CommandsUsedWronglyDoNothingAndSayHow) {
  const struct {
    const char* arguments;
    int status;
    const char* usage;  // the line standard error ends with; none: help on standard output
    const char* named;  // what GLib's reason names, on standard error; none: no reason
  } rows[] = {
      {"--help", 0, nullptr, nullptr},
      {"--setup-class --help", 0, nullptr, nullptr},
      {"--class-report 7b -h", 0, nullptr, nullptr},
      {"--class-folder --help", 0, nullptr, nullptr},
      {"--setup-class", 2, kSetupUsage, nullptr},
      {"--setup-class 7b 8c", 2, kSetupUsage, nullptr},
      {"--setup-class 7b --group", 2, kSetupUsage, "--group"},
      {"--setup-class 7b --grup teachers", 2, kSetupUsage, "--grup"},
      {"--class-report 7b --output", 2, kReportUsage, "--output"},
      {"--class-report 7b --opne", 2, kReportUsage, "--opne"},
      {"--class-report 7b 8c", 2, kReportUsage, nullptr},
      {"--class-folder 7b", 2, "用法：tavuno --class-folder\n", nullptr},
  };
  std::filesystem::create_directories(dir_ / "home");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments);
    std::string errors;
    const Outcome outcome = Tavuno(row.arguments, errors);
    EXPECT_EQ(outcome.status, row.status);
    if (!row.usage) {
      EXPECT_TRUE(outcome.output.starts_with("用法：\n  tavuno\n")) << outcome.output;
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(outcome.output, "");
      EXPECT_TRUE(errors.ends_with(row.usage)) << errors;
      const std::string reason = errors.substr(0, errors.size() - std::strlen(row.usage));
      if (row.named) {
        EXPECT_TRUE(reason.starts_with("tavuno: ")) << errors;
        EXPECT_NE(reason.find(row.named), std::string::npos) << errors;
      } else {
        EXPECT_EQ(reason, "");
      }
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "7b"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "班级报告.html"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "home/班级报告.html"));
  }
}

// What other GLib programs take: a value after "=", and "--" before a folder
// whose name begins with a dash.
TEST_F(ClassCommandsTest, OptionsTakeGLibsForms) {
  EXPECT_EQ(Tavuno("--setup-class --group=no-such-group-here /x").output,
            "班级文件夹没有设置好：找不到用户组 no-such-group-here。\n");
  const Outcome setup = Tavuno("--setup-class -- -7b");
  EXPECT_EQ(setup.status, 0) << setup.output;
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "-7b/progress"));
  const Outcome report = Tavuno("--class-report --output=r.html -- -7b");
  EXPECT_EQ(report.status, 0) << report.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "r.html"));
}

}  // namespace
}  // namespace tavuno
