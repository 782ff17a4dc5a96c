// The real program with its class folder on a server that has stopped
// answering (a FUSE mount of the test's own, tests/support/hung_share.cpp):
// logging out (SIGTERM) must still end it at once and free its working
// folder for the next start.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/hung_share.h"
#include "tests/support/program_windows.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using testing::Program;
using testing::ShownWindowNames;
using testing::ShowsMainWindow;
using testing::WaitFor;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

TEST(HungClassFolderTest, LoggingOutEndsTavunoAtOnceAndTheNextStartOpens) {
  if (!testing::HungShare::Possible()) GTEST_SKIP() << "no FUSE here";
  TempDir dir;
  const fs::path work = dir / "work";
  fs::create_directories(work / "ruvocode");
  fs::create_directories(dir / "server/progress");
  fs::permissions(dir / "server/progress", fs::perms(01733));
  const fs::path errors = dir / "errors.txt";
  const std::vector<std::string> home = {"HOME=" + (dir / "home"),
                                         "XDG_DATA_HOME=" + (dir / "home/data"),
                                         "XDG_CONFIG_HOME=" + (dir / "home/config")};
  std::vector<std::string> with_class = home;
  with_class.push_back("TAVUNO_CLASS_FOLDER=" + (dir / "class"));

  // Declared first, so that the share is gone before they are reaped.
  std::optional<Program> first;
  std::optional<Program> second;
  testing::HungShare share(dir / "server", dir / "class");
  if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here";

  first.emplace(work, with_class, errors);
  ASSERT_TRUE(WaitFor([&] { return ShowsMainWindow(first->pid()); }, 20s)) << "no first window";
  share.Hang();
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(first->pid(), SIGTERM), 0);
  const bool ended = WaitFor([&] { return first->Ended(); }, 10s);
  const auto took = std::chrono::steady_clock::now() - sent;
  ASSERT_TRUE(ended) << "still there 10 s after SIGTERM";
  EXPECT_LT(took, 2500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                          << " ms";

  // The share holds the hand-in itself, as it would a worker of Tavuno's.
  EXPECT_GE(testing::ProcessesWith("--hand-in " + (dir / "home/data")), 1);

  // The folder is free: the next start, on the same hung class folder,
  // opens its window instead of saying that Tavuno is open already.
  second.emplace(work, with_class, errors);
  EXPECT_TRUE(WaitFor([&] { return ShowsMainWindow(second->pid()); }, 20s))
      << "windows shown: " << ShownWindowNames(second->pid()).size();
}

}  // namespace
}  // namespace tavuno
