/*
 * Runs the sandbox probe against the host's real bwrap, an empty PATH folder and a fake bwrap
 * script, and checks the advice that comes back. Probe() carries the process's end over into a
 * SandboxProbeEnd, and SandboxProblem turns that into a text, or into nothing when the sandbox
 * works. PATH belongs to the whole process, so a test must call UseOnlyTheFolder() before Probe(),
 * and TearDown puts the old value back.
 */
#include "check/sandbox_probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/check/sandbox_runner.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using testing::HostSandboxSettings;
using testing::RunBounded;

// Probes as the program does: finds the tools on PATH, runs the probe.
std::optional<std::string> Probe() {
  const SandboxSettings settings = HostSandboxSettings();
  SandboxProbeEnd probe;
  probe.bwrap_found = !settings.tools.bwrap.empty();
  if (probe.bwrap_found) {
    const ProgramEnd end = RunBounded(SandboxProbeArgv(settings), std::chrono::seconds(10), 1 << 20,
                                      SandboxUser(settings), true);
    // A bwrap that could not be executed still counts as started: the child then ends with exit
    // status 127.
    probe.started = true;
    probe.exited = end.exited;
    probe.exit_status = end.exit_status;
    probe.error_output = end.error_output;
  }
  return SandboxProblem(probe);
}

// PATH pointed at a folder of the test's choosing for one test.
class SandboxProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, because a later setenv may invalidate the pointer getenv returned.
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The process id keeps test processes running at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("tavuno-probe-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    fs::remove_all(folder_);
  }
  void UseOnlyTheFolder() { setenv("PATH", folder_.c_str(), 1); }
  std::string saved_path_;
  fs::path folder_;
};

TEST_F(SandboxProbeTest, RealBwrapMakesASandbox) { EXPECT_EQ(Probe(), std::nullopt); }

TEST_F(SandboxProbeTest, WithoutBwrapSaysToInstallBubblewrap) {
  UseOnlyTheFolder();
  const std::optional<std::string> problem = Probe();
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("sudo apt install bubblewrap"), std::string::npos) << *problem;
}

TEST_F(SandboxProbeTest, RefusedNamespacesNameTheSetting) {
  // What bwrap says where user namespaces are switched off.
  const fs::path fake = folder_ / "bwrap";
  // The temporary stream closes at the end of this statement, so the script is complete and no
  // longer open for writing when it is executed.
  std::ofstream(fake) << "#!/bin/sh\necho 'bwrap: No permissions to create a new namespace, "
                         "likely because the kernel does not allow non-privileged user "
                         "namespaces.' >&2\nexit 1\n";
  // Executable for the unprivileged user a sandbox of root's starts as.
  fs::permissions(fake, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                            fs::perms::group_read | fs::perms::others_read);
  UseOnlyTheFolder();
  const std::optional<std::string> problem = Probe();
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("kernel.unprivileged_userns_clone=1"), std::string::npos);
  EXPECT_NE(problem->find("kernel.apparmor_restrict_unprivileged_userns=0"), std::string::npos);
  EXPECT_NE(problem->find("No permissions to create a new namespace"), std::string::npos);
}

}  // namespace
}  // namespace tavuno
