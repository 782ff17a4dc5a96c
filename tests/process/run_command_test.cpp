#include "process/run_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "process/process_signals.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using testing::ScopedCurrentDir;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteExecutable;

TEST(RunCommandTest, CapturesOutputAndExitStatus) {
  auto ok = RunCommand("bash -c \"printf 'out'; printf 'err' >&2\"");
  EXPECT_TRUE(ok.success);
  EXPECT_EQ(ok.output, "out");
  auto failed = RunCommand("bash -c \"echo partial; exit 3\"");
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.output, "partial\n");
  EXPECT_FALSE(RunCommand("bash -c \"kill -9 $$\"").success);
}

TEST(RunCommandTest, MissingProgramFailsQuietly) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RunCommand("no-such-program-tavuno --flag").success);
  EXPECT_FALSE(RunCommand("/no/such/path").success);
  EXPECT_FALSE(RunCommand("").success);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(RunCommandTest, NotExecutableFileFailsQuietly) {
  TempDir dir;
  testing::WriteFile(dir / "plain", "echo hi\n");
  EXPECT_FALSE(RunCommand(dir / "plain").success);
}

TEST(RunCommandTest, SearchesPathAndUsesTheCurrentDirectory) {
  TempDir dir;
  WriteExecutable(dir / "fake-tool", "#!/bin/sh\nprintf '%s|' \"$@\"; pwd\n");
  ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
  ScopedCurrentDir cwd(dir.path());
  auto result = RunCommand("fake-tool -c \"two words\" 'x y' ");
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.output, "-c|two words|x y|" + dir.path().string() + "\n");
}

// A program of the same name in the current folder, or in a folder PATH names
// relatively, is never started, and the program's own PATH is cleaned alike:
// a planted ./bash would otherwise run with the AI key in its environment.
TEST(RunCommandTest, BareNamesAreSoughtOnlyInAbsolutePathFolders) {
  const std::string real_bash = FindProgram("bash");
  ASSERT_FALSE(real_bash.empty());
  const std::string real_folder = real_bash.substr(0, real_bash.rfind('/'));
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "tools");
  WriteExecutable(dir / "tools/bash", "#!/bin/sh\necho planted\n");
  testing::WriteFile(dir / "bash", "not a program\n");
  ScopedCurrentDir cwd(dir.path());
  for (const std::string& path :
       {":" + real_folder, ".:" + real_folder, "tools:" + real_folder, real_folder + "::tools:."}) {
    ScopedEnv search("PATH", path);
    EXPECT_EQ(FindProgram("bash"), real_bash) << path;
    auto result = RunProgram({"bash", "-c", "printf %s \"$PATH\""});
    EXPECT_TRUE(result.success) << path;
    EXPECT_EQ(result.output, real_folder) << path;
  }
  // A name with a slash stands for itself.
  EXPECT_EQ(RunProgram({"./tools/bash"}).output, "planted\n");
}

TEST(RunCommandTest, LargeOutputOnBothStreamsDoesNotDeadlock) {
  // 8 MB on each stream, interleaved: a runner that reads only one pipe at a
  // time until its end would hang here.
  auto result = RunProgram({"bash", "-c",
                            "for i in $(seq 64); do head -c 131072 /dev/zero | tr '\\0' e >&2; "
                            "head -c 131072 /dev/zero | tr '\\0' o; done"});
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.output.size(), 64u * 131072u);
  EXPECT_EQ(result.output.find_first_not_of('o'), std::string::npos);
}

// Our own standard input is a pipe nobody writes to: a program that
// inherited it would wait on it until the time limit.
TEST(RunCommandTest, StandardInputIsEmpty) {
  int held[2];
  ASSERT_EQ(::pipe(held), 0);
  const int own_input = ::dup(STDIN_FILENO);
  ::dup2(held[0], STDIN_FILENO);
  RunOptions options;
  options.time_limit = std::chrono::seconds(5);
  auto result = RunProgram({"bash", "-c", "cat; echo end"}, options);
  ::dup2(own_input, STDIN_FILENO);
  for (int fd : {own_input, held[0], held[1]}) ::close(fd);
  EXPECT_EQ(result.output, "end\n");
}

// The grandchild ignores SIGTERM, which is what the limit sends first.
TEST(RunCommandTest, TimeLimitEndsTheWholeGroup) {
  auto start = std::chrono::steady_clock::now();
  RunOptions options;
  options.time_limit = std::chrono::milliseconds(300);
  auto result = RunProgram(
      {"bash", "-c", "echo before; (trap '' TERM; sleep 30) & echo $!; sleep 30"}, options);
  EXPECT_FALSE(result.success);
  ASSERT_TRUE(result.output.starts_with("before\n")) << result.output;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(testing::ProcessRuns(std::stoi(result.output.substr(7))))
      << "the grandchild still runs";
}

TEST(RunCommandTest, WithheldVariablesAreNotInherited) {
  ScopedEnv secret("TAVUNO_TEST_SECRET", "s3cret");
  ScopedEnv prefix("TAVUNO_TEST_SECRET_NOT", "kept");
  ScopedEnv other("TAVUNO_TEST_OTHER", "kept too");
  const std::string show =
      "printf '%s|%s|%s' \"${TAVUNO_TEST_SECRET-unset}\" "
      "\"${TAVUNO_TEST_SECRET_NOT-unset}\" \"${TAVUNO_TEST_OTHER-unset}\"";
  EXPECT_EQ(RunProgram({"bash", "-c", show}).output, "s3cret|kept|kept too");
  RunOptions options;
  options.withheld_variables = {"TAVUNO_TEST_SECRET", "TAVUNO_NOT_SET_AT_ALL"};
  EXPECT_EQ(RunProgram({"bash", "-c", show}, options).output, "unset|kept|kept too");
  // The caller keeps its own environment.
  EXPECT_STREQ(std::getenv("TAVUNO_TEST_SECRET"), "s3cret");
}

// Output nobody reads is dropped as it comes, however much there is.
TEST(RunCommandTest, UncapturedOutputIsDrainedAndDropped) {
  RunOptions options;
  options.capture_output = false;
  auto result = RunProgram(
      {"bash", "-c", "head -c 50000000 /dev/zero; head -c 50000000 /dev/zero >&2"}, options);
  EXPECT_TRUE(result.success);
  EXPECT_TRUE(result.output.empty());
  EXPECT_EQ(result.exit_status, 0);
}

// The window ignores SIGXFSZ and SIGPIPE for itself; a started program gets
// the defaults back, as when it is started from a shell.
TEST(RunCommandTest, StartedProgramsGetTheDefaultSignalActions) {
  IgnoreFileSizeSignal();
  const auto previous_pipe = ::signal(SIGPIPE, SIG_IGN);
  auto result = RunProgram({"bash", "-c", "grep '^SigIgn:' /proc/$$/status"});
  ::signal(SIGPIPE, previous_pipe);
  ASSERT_TRUE(result.success);
  const unsigned long long ignored = std::stoull(result.output.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0u) << result.output;
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << result.output;
}

TEST(RunCommandTest, BackgroundChildHoldingThePipeDoesNotBlock) {
  auto start = std::chrono::steady_clock::now();
  auto result = RunProgram({"bash", "-c", "sleep 5 & echo done"});
  EXPECT_TRUE(result.success);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
}  // namespace tavuno
