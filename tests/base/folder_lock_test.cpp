#include "base/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "tests/support/child_outcome.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using testing::OutcomeInChild;
using testing::TempDir;

TEST(FolderLockTest, OneHolderAtATime) {
  TempDir folder;
  const std::string path = folder / kFolderLockName;
  auto first = std::make_unique<FolderLock>(path);
  EXPECT_FALSE(first->HeldByAnother());
  EXPECT_TRUE(FolderLock(path).HeldByAnother());
  first.reset();
  EXPECT_FALSE(FolderLock(path).HeldByAnother());
}

// A Python editor started from Tavuno may stay open after Tavuno ends; it
// must not keep the next Tavuno out.
TEST(FolderLockTest, AStartedProgramDoesNotKeepTheLock) {
  TempDir folder;
  const std::string path = folder / kFolderLockName;
  auto lock = std::make_unique<FolderLock>(path);
  // Until it execs, a forked child holds every descriptor; the pipe's end
  // closes at the exec and tells when the editor runs.
  int started[2];
  ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
  const pid_t editor = ::fork();
  if (editor == 0) {
    ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(editor, 0);
  ::close(started[1]);
  char byte;
  while (::read(started[0], &byte, 1) > 0) {
  }
  ::close(started[0]);
  lock.reset();
  EXPECT_FALSE(FolderLock(path).HeldByAnother());
  ::kill(editor, SIGKILL);
  ::waitpid(editor, nullptr, 0);
}

// A FIFO of that name could block the start for ever; a lock that cannot be
// taken keeps nobody out.
TEST(FolderLockTest, AFifoOrAnUnwritableFolderKeepsNobodyOut) {
  TempDir folder;
  const std::string path = folder / kFolderLockName;
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(
      OutcomeInChild([&] { return FolderLock(path).HeldByAnother() ? "kept out" : "starts"; }, 5),
      "starts");
  EXPECT_FALSE(FolderLock(folder / "no such folder/.tavuno.lock").HeldByAnother());
}

}  // namespace
}  // namespace tavuno
