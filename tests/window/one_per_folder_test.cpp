// The real program started twice in one folder: the second start must leave
// the first and its files alone, say so and end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_windows.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using testing::CommandOutput;
using testing::Program;
using testing::ShownWindowNames;
using testing::ShowsMainWindow;
using testing::WaitFor;

using namespace std::chrono_literals;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(OnePerFolderTest, ASecondStartSaysSoAndLeavesTheFirstAlone) {
  TempDir folder;
  std::filesystem::create_directory(folder.path() / "ruvocode");
  WriteFile(folder / "Tavuno.py", "print('the first window')\n");
  WriteFile(folder / "ruvo.xls", "the first window's answer\n");

  Program first(folder.path());
  ASSERT_TRUE(WaitFor([&] { return ShowsMainWindow(first.pid()); }, 20s)) << "no first window";

  Program second(folder.path());
  ASSERT_TRUE(WaitFor([&] { return !ShownWindowNames(second.pid()).empty(); }, 20s))
      << "the second start showed nothing";
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(ShowsMainWindow(second.pid()));
  EXPECT_TRUE(second.Running()) << "ended before the pupil read the message";
  // The pupil presses Enter in the message box.
  std::string box = CommandOutput("xdotool search --onlyvisible --pid " +
                                  std::to_string(second.pid()) + " | head -n 1");
  ASSERT_FALSE(box.empty());
  box.pop_back();
  CommandOutput("xdotool windowfocus --sync " + box + " key Return");
  EXPECT_TRUE(WaitFor([&] { return !second.Running(); }, 10s)) << "Enter did not end it";
  EXPECT_EQ(second.ExitStatus(), 0);

  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(ShowsMainWindow(first.pid()));
  EXPECT_EQ(ReadFile(folder / "Tavuno.py"), "print('the first window')\n");
  EXPECT_EQ(ReadFile(folder / "ruvo.xls"), "the first window's answer\n");

  // Killed without a chance to clean up, the first no longer keeps anyone out.
  first.KillHard();
  Program third(folder.path());
  EXPECT_TRUE(WaitFor([&] { return ShowsMainWindow(third.pid()); }, 20s))
      << "no window after the first was killed";
}

// Another folder is another pupil's work: both windows open.
TEST(OnePerFolderTest, AnotherFolderOpensItsOwnWindow) {
  TempDir one;
  TempDir other;
  Program first(one.path());
  ASSERT_TRUE(WaitFor([&] { return ShowsMainWindow(first.pid()); }, 20s)) << "no first window";
  Program second(other.path());
  EXPECT_TRUE(WaitFor([&] { return ShowsMainWindow(second.pid()); }, 20s));
}

}  // namespace
}  // namespace tavuno
