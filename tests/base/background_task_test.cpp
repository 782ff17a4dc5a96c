#include "base/background_task.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/callback_guard.h"

namespace tavuno {
namespace {

void TurnUntil(const bool& done) {
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

// Turns the loop until nothing more is pending, after the thread had time
// to finish.
void TurnOut() {
  g_usleep(50'000);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// The work leaves the loop's thread, and its end comes back to it only
// through the loop.
TEST(BackgroundTaskTest, WorksOnAThreadOfItsOwnAndEndsOnTheLoop) {
  const std::thread::id loop_thread = std::this_thread::get_id();
  std::thread::id work_thread;
  std::thread::id done_thread;
  std::atomic<bool> worked{false};
  bool done = false;
  BackgroundTask task(
      [&] {
        work_thread = std::this_thread::get_id();
        worked = true;
      },
      [&] {
        done_thread = std::this_thread::get_id();
        done = true;
      });
  while (!worked) g_usleep(1000);
  g_usleep(20'000);
  EXPECT_FALSE(done) << "the end ran without the loop";
  TurnUntil(done);
  EXPECT_NE(work_thread, loop_thread);
  EXPECT_EQ(done_thread, loop_thread);
}

// A task given up before its end arrives leaves nothing to run; what the
// work holds lives as long as the work.
TEST(BackgroundTaskTest, ATaskDestroyedFirstDropsItsEnd) {
  std::string reported;
  SetCallbackErrorHandler(
      [&](const std::string& place, const std::string& what) { reported = place + ": " + what; });
  bool done = false;
  auto owned = std::make_shared<std::string>("图");
  std::weak_ptr<std::string> watch = owned;
  {
    BackgroundTask task([owned = std::move(owned)] { g_usleep(20'000); }, [&] { done = true; });
  }
  TurnOut();
  SetCallbackErrorHandler({});
  EXPECT_FALSE(done);
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(watch.expired());
}

// An error in the work reaches the error handler on the loop's thread, and
// the end does not run.
TEST(BackgroundTaskTest, AnErrorInTheWorkIsReportedOnTheLoop) {
  std::string reported;
  SetCallbackErrorHandler(
      [&](const std::string& place, const std::string& what) { reported = place + ": " + what; });
  bool done = false;
  BackgroundTask task([] { throw std::runtime_error("坏了"); }, [&] { done = true; });
  TurnOut();
  SetCallbackErrorHandler({});
  EXPECT_FALSE(done);
  EXPECT_EQ(reported, "BackgroundTask: 坏了");
}

}  // namespace
}  // namespace tavuno
