/*
 * Checks that launching an editor writes the given lines to Tavuno.py in the current directory and
 * then starts the chosen editor on it through bash. The fixture puts fake editors first on PATH,
 * and each leaves files that tell what it was given. A test calls LaunchEditor, which returns once
 * the editor has ended, and then reads those records. Other tests cover the failures: a file that
 * cannot be created throws before anything starts, while a missing editor is told by the return
 * value.
 */
#include "run/editor_launch.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "process/run_command.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using testing::ReadFile;
using testing::ScopedCurrentDir;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteExecutable;

namespace fs = std::filesystem;

// These names serve both as the file names of the fake editors and as the prefixes of their
// records.
const std::vector<std::string> kEditors = {"idle", "thonny", "pyzo"};

// The choice only selects one of three fixed lines and is not pasted into the command, so the row
// with rm yields the plain pyzo line. Case and spaces count. The last row holds a NUL as its fifth
// character, which needs the explicit length; a comparison of C strings would take it for idle.
TEST(EditorCommandLineTest, OnlyExactThonnyAndIdlePickThoseEditors) {
  const std::string thonny = "bash -c \"thonny Tavuno.py\" ";
  const std::string idle = "bash -c \"idle Tavuno.py\" ";
  const std::string pyzo = "bash -c \"pyzo Tavuno.py\" ";
  const std::vector<std::pair<std::string, std::string>> rows = {{"thonny", thonny},
                                                                 {"idle", idle},
                                                                 {"pyzo", pyzo},
                                                                 {"Idle", pyzo},
                                                                 {"idle ", pyzo},
                                                                 {" thonny", pyzo},
                                                                 {"", pyzo},
                                                                 {"THONNY", pyzo},
                                                                 {"idle; rm -rf ~", pyzo},
                                                                 {"vim", pyzo},
                                                                 {std::string("idle\0", 5), pyzo}};
  for (const auto& [choice, line] : rows) {
    EXPECT_EQ(EditorCommandLine(choice), line) << "choice: '" << choice << "'";
  }
}

// Fake Python editors first on PATH; each records its arguments, its working
// directory and the working file's bytes as it found them.
class EditorLaunchTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the folders exist when the scripts are
  // written. Each argument is recorded with a bar after it, which keeps their number visible. The
  // form ${NAME-unset} gives "unset" only for a variable that is absent, not for an empty one.
  EditorLaunchTest() {
    for (const std::string& editor : kEditors) {
      WriteExecutable(bin_ / editor,
                      "#!/bin/sh\n"
                      "printf '%s|' \"$@\" > '" +
                          Record(editor, "args") +
                          "'\n"
                          "pwd -P > '" +
                          Record(editor, "cwd") +
                          "'\n"
                          "cat Tavuno.py > '" +
                          Record(editor, "file") +
                          "'\n"
                          "printf '%s' \"${TAVUNO_TEST_SECRET-unset}\" > '" +
                          Record(editor, "secret") + "'\n");
    }
  }

  std::string Record(const std::string& editor, const std::string& what) const {
    return records_ / (editor + "." + what);
  }

  // The editors that ran, in the order of kEditors.
  std::vector<std::string> EditorsStarted() const {
    // Every fake editor writes its args record first, so that file's presence shows that it ran.
    std::vector<std::string> started;
    for (const std::string& editor : kEditors) {
      if (fs::exists(Record(editor, "args"))) started.push_back(editor);
    }
    return started;
  }

  // Records outlive a launch, so a test that launches in a loop must clear them or it would count
  // the editors of earlier rounds.
  void ForgetEditorRuns() const {
    for (const auto& entry : fs::directory_iterator(records_.path())) fs::remove(entry.path());
  }

  std::string WorkingFile() const { return ReadFile(work_ / "Tavuno.py"); }

  TempDir bin_;
  TempDir records_;
  TempDir work_;
  // The system folders stay behind the fake ones because bash and the tools used in the scripts
  // come from there.
  ScopedEnv path_{"PATH", bin_.path().string() + ":/usr/bin:/bin"};
  // Declared after work_, so it is destroyed first, before the folder it points to.
  ScopedCurrentDir cwd_{work_.path()};
};

TEST_F(EditorLaunchTest, StartsTheChosenEditorOnTheWorkingFile) {
  const TextLines lines({"# 打印", "print('x = □')", ""});
  // Each line gets its own newline, so the empty third line shows as a second newline at the end.
  const std::string bytes = "# 打印\nprint('x = □')\n\n";
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"thonny", "thonny"}, {"idle", "idle"},  {"pyzo", "pyzo"},
      {"Idle", "pyzo"},     {"idle ", "pyzo"}, {"", "pyzo"}};
  for (const auto& [choice, editor] : rows) {
    SCOPED_TRACE("choice: '" + choice + "'");
    ForgetEditorRuns();
    LaunchEditor(lines, choice);
    EXPECT_EQ(EditorsStarted(), std::vector<std::string>{editor});
    // The single bar proves that the file name was the only argument.
    EXPECT_EQ(ReadFile(Record(editor, "args")), "Tavuno.py|");
    // The script's pwd -P resolves symbolic links, so the expected path has to be resolved too.
    EXPECT_EQ(ReadFile(Record(editor, "cwd")), fs::canonical(work_.path()).string() + "\n");
    EXPECT_EQ(ReadFile(Record(editor, "file")), bytes);
    EXPECT_EQ(WorkingFile(), bytes);
  }
}

TEST_F(EditorLaunchTest, ZeroLinesGiveAnEmptyWorkingFile) {
  LaunchEditor(TextLines(), "idle");
  EXPECT_EQ(EditorsStarted(), std::vector<std::string>{"idle"});
  EXPECT_TRUE(fs::exists(work_ / "Tavuno.py"));
  // No lines means no bytes, not a lone newline.
  EXPECT_EQ(WorkingFile(), "");
}

TEST_F(EditorLaunchTest, ASecondLaunchOverwritesTheWorkingFile) {
  // The first text is the longer one, so any of it left behind by the second launch would show.
  LaunchEditor(TextLines({"first = 1", "second = 2", "third = 3"}), "idle");
  LaunchEditor(TextLines({"x"}), "thonny");
  EXPECT_EQ(WorkingFile(), "x\n");
  EXPECT_EQ(ReadFile(Record("thonny", "file")), "x\n");
}

TEST_F(EditorLaunchTest, WithheldVariablesStayOutOfTheEditor) {
  ScopedEnv secret("TAVUNO_TEST_SECRET", "s3cret");
  LaunchEditor(TextLines({"import os"}), "idle");
  // The plain launch shows that the variable normally reaches the editor; without this the second
  // half would prove little.
  EXPECT_EQ(ReadFile(Record("idle", "secret")), "s3cret");
  LaunchOptions options;
  options.withheld_variables = {"TAVUNO_TEST_SECRET"};
  LaunchEditor(TextLines({"import os"}), "thonny", options);
  EXPECT_EQ(ReadFile(Record("thonny", "secret")), "unset");
}

// The message of the error that LaunchEditor throws.
std::string LaunchError(const TextLines& lines, std::string_view choice) {
  // Only AppError is turned into text; any other exception goes on to the test framework and fails
  // the test.
  try {
    LaunchEditor(lines, choice);
  } catch (const AppError& error) {
    return error.what();
  }
  return "no error";
}

TEST_F(EditorLaunchTest, UncreatableWorkingFileThrowsAndStartsNothing) {
  // A directory in the working file's place defeats even the superuser.
  fs::create_directory(work_ / "Tavuno.py");
  EXPECT_EQ(LaunchError(TextLines({"print(1)"}), "idle"), "Unable to create file \"Tavuno.py\"");
  // No record at all: the file is written before the editor is started, so the error comes first.
  EXPECT_TRUE(EditorsStarted().empty());
}

TEST_F(EditorLaunchTest, UnwritableCurrentDirectoryThrowsAndStartsNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into any directory";
  // Read and execute without write: the folder can still be entered, but no file can be created in
  // it.
  fs::permissions(work_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(LaunchError(TextLines({"print(1)"}), "thonny"), "Unable to create file \"Tavuno.py\"");
  EXPECT_TRUE(EditorsStarted().empty());
  EXPECT_FALSE(fs::exists(work_ / "Tavuno.py"));
}

// Only bash's "command not found" counts as a missing editor; how an editor
// that did start ends is its own business, and a missing bash says nothing.
TEST_F(EditorLaunchTest, OnlyACommandNotFoundReportsAMissingEditor) {
  TempDir only_bash;
  // FindProgram has to run while PATH still leads to the real bash. The folder then offers bash
  // and no editor, so bash itself starts and ends with status 127.
  fs::create_symlink(FindProgram("bash"), only_bash.path() / "bash");
  {
    // The inner block limits this PATH, so the loop below finds the fake thonny again.
    ScopedEnv path("PATH", only_bash.path().string());
    EXPECT_TRUE(LaunchEditor(TextLines({"print(1)"}), "idle"));
    EXPECT_EQ(WorkingFile(), "print(1)\n");
  }
  // Bash uses 126 itself for a command it cannot execute, but that too must not count as missing.
  for (const std::string status : {"0", "1", "126", "2"}) {
    WriteExecutable(bin_ / "thonny", "#!/bin/sh\nexit " + status + "\n");
    EXPECT_FALSE(LaunchEditor(TextLines({"x"}), "thonny")) << "exit " << status;
  }
  TempDir nothing;
  ScopedEnv path("PATH", nothing.path().string());
  EXPECT_FALSE(LaunchEditor(TextLines({"print(2)"}), "pyzo"));
  EXPECT_EQ(WorkingFile(), "print(2)\n");
  // Holds although thonny ran four times: the scripts written in the loop replace the recording
  // one and leave no record.
  EXPECT_TRUE(EditorsStarted().empty());
}

// What the editor, or a pupil's program in its terminal, prints is read and
// dropped: printing without end costs the window no memory.
TEST_F(EditorLaunchTest, WhatTheEditorPrintsIsNotKept) {
  // Both streams are flooded. Keeping standard output alone would take about 293,000 KiB, nearly
  // three times the limit below.
  WriteExecutable(bin_ / "idle",
                  "#!/bin/sh\nhead -c 300000000 /dev/zero; head -c 100000000 /dev/zero >&2\n");
  LaunchEditor(TextLines({"print(1)"}), "idle");
  // RUSAGE_SELF leaves out the children, so the editor's own memory does not count. The peak
  // covers the whole life of the test process, including tests that ran earlier in it.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak memory in KiB";
}

// The message follows the same fallback as the command line: "Idle" starts pyzo, so pyzo is what
// it must name.
TEST(MissingEditorMessageTest, NamesTheEditorThatWasStarted) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"idle", "idle"}, {"thonny", "thonny"}, {"pyzo", "pyzo"}, {"Idle", "pyzo"}, {"", "pyzo"}};
  for (const auto& [choice, editor] : rows) {
    const std::string message = MissingEditorMessage(choice);
    // The comma is part of the search, so a longer name that merely begins with the editor's would
    // not match.
    EXPECT_NE(message.find("代码编辑器 " + editor + "，"), std::string::npos) << message;
    EXPECT_NE(message.find("软件包 " + editor + "，"), std::string::npos) << message;
    EXPECT_NE(message.find("选择另一个编辑器"), std::string::npos) << message;
    EXPECT_EQ(message.find("sudo"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace tavuno
