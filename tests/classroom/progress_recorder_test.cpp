#include "classroom/progress_recorder.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <thread>

#include "classroom/hand_in.h"
#include "classroom/hand_in_command.h"
#include "classroom/hand_in_processes.h"
#include "tests/support/hung_share.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

// The bound for WaitUntilIdle, whose result the tests assert, so a recorder that does not settle
// in this time fails the test.
constexpr auto kLongEnough = 10s;

// Only text ended by a newline counts: "a\nb" gives {"a"}, because the loop stops when find sees
// no further newline. Empty lines are kept as empty strings.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// A small tmpfs of the test's own, to make a record folder read-only or
// full for real; mounting needs root.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : where_(where) {
    fs::create_directories(where);
    // A failed mount leaves a plain directory on the ordinary disk, where neither read-only nor
    // full can be brought about, so the result is kept for the tests to skip on.
    mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
  }
  ~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree at once even if a file on it is still open, where
    // a plain unmount would fail as busy.
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  void SetReadOnly(bool read_only) {
    // MS_REMOUNT changes the flags of the mount already there and keeps its files. Without it a
    // second, empty tmpfs would be laid over the first. A failed assertion returns from this
    // function only, and the calling test goes on.
    ASSERT_EQ(::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | (read_only ? MS_RDONLY : 0),
                      "size=64k"),
              0);
  }

 private:
  fs::path where_;
  bool mounted_ = false;
};

// Reads the file on each call, so it shows what has been written, not what the recorder still
// holds.
std::vector<std::string> Kinds(const std::string& path) {
  std::vector<std::string> kinds;
  for (const ProgressEvent& event : ReadProgressEvents(path)) kinds.push_back(event.kind);
  return kinds;
}

// The account pupil1's record at `path`, handed in under `name` when there
// is a class folder.
RecorderSettings Settings(const std::string& path,
                          std::optional<std::string> class_folder = std::nullopt,
                          std::string name = "pupil1") {
  RecorderSettings settings;
  settings.record_path = path;
  settings.pupil.account = "pupil1";
  settings.class_folder = std::move(class_folder);
  settings.hand_in_name = std::move(name);
  settings.hand_in_program = TAVUNO_PROGRAM;
  return settings;
}

// A hand-in left to finish without us, once it has: the kinds in the copy,
// when it has `count` events within a while.
std::vector<std::string> KindsOnceHandedIn(const std::string& path, std::size_t count) {
  const auto until = std::chrono::steady_clock::now() + kLongEnough;
  while (std::chrono::steady_clock::now() < until) {
    if (fs::exists(path) && ReadProgressEvents(path).size() >= count) break;
    std::this_thread::sleep_for(20ms);
  }
  return fs::exists(path) ? Kinds(path) : std::vector<std::string>{};
}

TEST(ProgressRecorderTest, EventsAreWrittenInOrderWithTheTimeInUtc) {
  TempDir dir;
  const std::string path = dir / "data/tavuno/progress.sqlite3";
  {
    ProgressRecorder recorder(Settings(path));
    recorder.Record(LoadedEvent("你好"));
    recorder.Record(BlanksEvent("你好", "letters", 4));
    recorder.Record(FilledEvent("你好", 1, 2));
    recorder.Record(CheckEvent("你好", "same"));
    ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
    // No wait follows this event, so it is in the file only if the recorder writes what is left
    // when the scope ends.
    recorder.Record(AiAnswerEvent("你好"));
  }
  const std::vector<ProgressEvent> events = ReadProgressEvents(path);
  EXPECT_EQ(Kinds(path),
            (std::vector<std::string>{"loaded", "blanks", "filled", "check", "ai_answer"}));
  for (const ProgressEvent& event : events)
    EXPECT_TRUE(std::regex_match(event.time_utc, std::regex(R"(20\d\d-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << event.time_utc;
  // The arguments 1 and 2 of the filled event come back as count and total, which would show up
  // here if they were swapped.
  EXPECT_EQ(events[2].count, 1);
  EXPECT_EQ(events[2].total, 2);
  EXPECT_EQ(ReadPupilIdentity(path).account, "pupil1");
  // Only the pupil reads the record folder.
  EXPECT_EQ(fs::status(dir / "data/tavuno").permissions(), fs::perms(0700));
}

TEST(ProgressRecorderTest, AReadOnlyRecordFolderDropsRecordsWithOneLineEach) {
  TempDir dir;
  // Locals are destroyed in reverse order: the recorder first, then the mount, and last the
  // directory it stands on.
  SmallDisk disk(dir.path() / "data");
  if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a small disk";
  const std::string path = dir / "data/progress.sqlite3";
  ProgressRecorder recorder(Settings(path));
  // The recorder must be at rest before the remount, as Linux refuses to make a mount read-only
  // while a file on it is open for writing.
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  disk.SetReadOnly(true);

  ::testing::internal::CaptureStderr();
  recorder.Record(LoadedEvent("你好"));
  // Waiting between the two events makes each a write of its own. Queued together they could go as
  // one batch and give one complaint for both.
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  recorder.Record(CheckEvent("你好", "different"));
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  const std::vector<std::string> complaints = Lines(::testing::internal::GetCapturedStderr());
  ASSERT_EQ(complaints.size(), 2u);
  for (const std::string& line : complaints)
    EXPECT_TRUE(line.starts_with("tavuno: progress record not written (1 event): ")) << line;

  // Once the folder takes writes again, so does the record.
  disk.SetReadOnly(false);
  recorder.Record(AiAnswerEvent("你好"));
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  // The two events refused earlier do not come back; the record starts with the one that could be
  // written.
  EXPECT_EQ(Kinds(path), std::vector<std::string>{"ai_answer"});
}

TEST(ProgressRecorderTest, AFullRecordFolderDropsRecordsAndRecovers) {
  TempDir dir;
  SmallDisk disk(dir.path() / "data");
  if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a small disk";
  const std::string path = dir / "data/progress.sqlite3";
  ProgressRecorder recorder(Settings(path));
  recorder.Record(LoadedEvent("你好"));
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  // Fills the disk to the last byte.
  {
    std::ofstream filler(dir / "data/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  {
    // The first pass can leave part of a block free when its write fails, so this one appends
    // single bytes until that fails too. It needs a new stream, as the first is left in a failed
    // state.
    std::ofstream filler(dir / "data/filler", std::ios::binary | std::ios::app);
    while (filler.put('x')) {
    }
  }

  ::testing::internal::CaptureStderr();
  // Enough rows to need new pages.
  for (int i = 0; i < 200; ++i) recorder.Record(FilledEvent(std::string(200, 'a'), i, 200));
  // The 200 exercise names alone come to 200 * 200 = 40,000 bytes.
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(complaints.find("tavuno: progress record not written"), std::string::npos);

  // Both filler streams are closed by now, so removing the file frees its space at once; an open
  // file would keep it.
  fs::remove(dir / "data/filler");
  recorder.Record(CheckEvent("你好", "same"));
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  // Only the two ends are checked, because how many of the 200 rows got in is not fixed.
  EXPECT_EQ(Kinds(path).front(), "loaded");
  EXPECT_EQ(Kinds(path).back(), "check");
}

TEST(ProgressRecorderTest, ARecordLockedByAnotherProgramIsDroppedNotWaitedFor) {
  TempDir dir;
  const std::string path = dir / "progress.sqlite3";
  ProgressRecorder recorder(Settings(path));
  recorder.Record(LoadedEvent("你好"));
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at BEGIN; a plain BEGIN would take none until its first statement and
  // leave the recorder free to write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  ::testing::internal::CaptureStderr();
  recorder.Record(CheckEvent("你好", "same"));
  // The result is asserted only after the lock is released. An ASSERT here would return with the
  // connection open and standard error still captured.
  const bool settled = recorder.WaitUntilIdle(kLongEnough);
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(settled);
  EXPECT_EQ(Lines(complaints).size(), 1u);
  EXPECT_NE(complaints.find("database is locked"), std::string::npos) << complaints;

  recorder.Record(AiAnswerEvent("你好"));
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  // The check event is missing for good: it was dropped, not kept until the lock went away.
  EXPECT_EQ(Kinds(path), (std::vector<std::string>{"loaded", "ai_answer"}));
}

TEST(ProgressRecorderTest, AnUnreachableClassFolderIsTriedAgainAtTheNextHandIn) {
  TempDir dir;
  const std::string path = dir / "progress.sqlite3";
  // The server's folder is not mounted yet: progress/ is not there.
  fs::create_directory(dir.path() / "class");
  ProgressRecorder recorder(Settings(path, dir / "class"));
  ::testing::internal::CaptureStderr();
  recorder.Record(CheckEvent("你好", "different"));
  recorder.HandIn();
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(complaints.starts_with("tavuno: progress not handed in: ")) << complaints;

  fs::create_directory(dir.path() / "class/progress");
  recorder.Record(CheckEvent("你好", "same"));
  recorder.HandIn();
  ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  // The first check reached the local record although its hand-in failed. A hand-in copies the
  // whole record, so the second one brings both events.
  EXPECT_EQ(ReadProgressEvents(HandedInPath(dir / "class", "pupil1")).size(), 2u);
}

TEST(ProgressRecorderTest, ClosingHandsInWhatCameLast) {
  TempDir dir;
  fs::create_directories(dir.path() / "class/progress");
  {
    ProgressRecorder recorder(Settings(dir / "progress.sqlite3", dir / "class"));
    recorder.Record(LoadedEvent("你好"));
    recorder.Record(AiAnswerEvent("你好"));
  }
  EXPECT_EQ(KindsOnceHandedIn(HandedInPath(dir / "class", "pupil1"), 2),
            (std::vector<std::string>{"loaded", "ai_answer"}));
}

// A signal ends Tavuno through exit(), which destroys no window: what came
// last is still handed in.
TEST(ProgressRecorderTest, ExitHandsInWhatCameLast) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  fs::create_directories(dir.path() / "class/progress");
  EXPECT_EXIT(
      {
        auto* recorder = new ProgressRecorder(Settings(dir / "progress.sqlite3", dir / "class"));
        recorder->Record(LoadedEvent("你好"));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(KindsOnceHandedIn(HandedInPath(dir / "class", "pupil1"), 1),
            (std::vector<std::string>{"loaded"}));
}

TEST(ProgressRecorderTest, ClosingWaitsForADeadServerOnlyBriefly) {
  TempDir dir;
  fs::create_directories(dir.path() / "class/progress");
  const auto start = std::chrono::steady_clock::now();
  {
    // Every write hangs far longer than anyone waits at closing.
    RecorderSettings settings = Settings(dir / "progress.sqlite3", dir / "class");
    // The delay has to exceed kClosingLimit by more than the second allowed below, or a recorder
    // that waited for the write to end could pass.
    settings.write_delay = 4s;
    ProgressRecorder recorder(settings);
    recorder.Record(LoadedEvent("你好"));
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound shows that closing gives the write its full limit before giving up; the upper
  // one leaves a second for a slow machine.
  EXPECT_GE(waited, ProgressRecorder::kClosingLimit - 100ms);
  EXPECT_LT(waited, ProgressRecorder::kClosingLimit + 1s);
}

// A class folder on a server that stops answering holds the hand-in's own
// process: the recorder gives it up after the limit and closes at once.
TEST(ProgressRecorderTest, AHandInThatNeverEndsIsGivenUpAndDoesNotHoldTheClosing) {
  TempDir dir;
  fs::create_directories(dir.path() / "class/progress");
  RecorderSettings settings = Settings(dir / "progress.sqlite3", dir / "class");
  // A program that takes any arguments and never ends.
  testing::WriteFile(dir / "never-ends", "#!/bin/sh\nexec sleep 30\n");
  fs::permissions(dir / "never-ends", fs::perms(0755));
  settings.hand_in_program = dir / "never-ends";
  settings.hand_in_limit = 300ms;
  auto recorder = std::make_unique<ProgressRecorder>(settings);
  ::testing::internal::CaptureStderr();
  recorder->Record(LoadedEvent("你好"));
  recorder->HandIn();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(recorder->WaitUntilIdle(kLongEnough));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  recorder.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(complaints.find("tavuno: progress not handed in: the class folder did not answer"),
            std::string::npos)
      << complaints;
  // The record itself was written, on the pupil's own disk.
  EXPECT_EQ(Kinds(dir / "progress.sqlite3"), std::vector<std::string>{"loaded"});
}

// A class folder on a FUSE server that has stopped answering, as a gvfs or
// sshfs mount does when its server goes.
class HungClassFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HungShare::Possible()) GTEST_SKIP() << "no FUSE here";
    fs::create_directories(dir.path() / "server/progress");
    share = std::make_unique<testing::HungShare>(dir / "server", dir / "class");
    if (!share->Mounted()) GTEST_SKIP() << "FUSE cannot mount here";
    share->Hang();
  }
  TempDir dir;
  std::unique_ptr<testing::HungShare> share;
};

// On a server that has stopped answering, the hand-in is given up after its
// limit; each one asked for meanwhile fails at once instead of starting one
// more process to get stuck beside it, and the third failure is told.
TEST_F(HungClassFolderTest, HoldsOneHandInAndFailsTheNextOnesAtOnce) {
  int told = 0;
  RecorderSettings settings = Settings(dir / "progress.sqlite3", dir / "class");
  settings.hand_in_limit = 300ms;
  settings.on_hand_ins_failing = [&] { ++told; };
  auto recorder = std::make_unique<ProgressRecorder>(settings);
  ::testing::internal::CaptureStderr();
  const std::string hand_ins = std::string(kHandInOption) + " " + settings.record_path;
  for (int hand_in = 1; hand_in <= HandInProcesses::kFailuresToTell; ++hand_in) {
    recorder->Record(CheckEvent("你好", "different"));
    recorder->HandIn();
    ASSERT_TRUE(recorder->WaitUntilIdle(kLongEnough));
    EXPECT_EQ(told, hand_in == HandInProcesses::kFailuresToTell ? 1 : 0) << hand_in;
    EXPECT_EQ(testing::ProcessesWith(hand_ins), 1);
  }
  const auto closing = std::chrono::steady_clock::now();
  recorder.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 1s);
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(complaints.find("the class folder did not answer"), std::string::npos) << complaints;
  EXPECT_EQ(Kinds(settings.record_path).size(), 3u);
}

// A shared PC whose class folder hangs at the start: the earlier record does
// not come back, and the pupil's events are written once the limit passed.
TEST_F(HungClassFolderTest, HoldsTheReadBackOnlyUntilTheLimit) {
  RecorderSettings settings = Settings(dir / "progress-2026A17.sqlite3", dir / "class", "2026A17");
  settings.read_back = true;
  settings.hand_in_limit = 300ms;
  auto recorder = std::make_unique<ProgressRecorder>(settings);
  ::testing::internal::CaptureStderr();
  recorder->Record(LoadedEvent("猜数字"));
  recorder->Record(CheckEvent("猜数字", "same"));
  ASSERT_TRUE(recorder->WaitUntilIdle(kLongEnough));
  EXPECT_EQ(Kinds(settings.record_path), (std::vector<std::string>{"loaded", "check"}));
  const auto closing = std::chrono::steady_clock::now();
  recorder.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 1s);
  const std::string complaints = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(complaints.find("earlier record not read back: the class folder did not answer"),
            std::string::npos)
      << complaints;
}

// The pupil hears of a class folder that keeps refusing the record once per
// run of failures, not at each one.
TEST(ProgressRecorderTest, ThreeFailedHandInsInARowAreToldOnceUntilOneSucceeds) {
  TempDir dir;
  // The share is not mounted: progress/ is not there yet.
  fs::create_directory(dir.path() / "class");
  int told = 0;
  RecorderSettings settings = Settings(dir / "progress.sqlite3", dir / "class");
  settings.on_hand_ins_failing = [&] { ++told; };
  ProgressRecorder recorder(settings);
  ::testing::internal::CaptureStderr();
  struct Step {
    bool reachable;
    int told_after;
  };
  const Step steps[] = {{false, 0}, {false, 0}, {false, 1}, {false, 1}, {false, 1}, {true, 1},
                        {false, 1}, {false, 1}, {true, 1},  {false, 1}, {false, 1}, {false, 2}};
  int number = 0;
  for (const Step& step : steps) {
    if (step.reachable) {
      fs::create_directory(dir.path() / "class/progress");
    } else {
      fs::remove_all(dir.path() / "class/progress");
    }
    recorder.Record(CheckEvent("你好", "different"));
    recorder.HandIn();
    ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
    ++number;
    EXPECT_EQ(told, step.told_after) << "after hand-in " << number;
  }
  ::testing::internal::GetCapturedStderr();
}

TEST(ProgressRecorderTest, ASharedPcPupilGetsTheEarlierRecordBackAndHandsInUnderTheStudentId) {
  TempDir dir;
  fs::create_directories(dir.path() / "class/progress");
  {
    ProgressStore other_pc(dir / "other-pc.sqlite3");
    other_pc.SetPupil({"room", "2026A17", "李华"});
    other_pc.Append({LoadedEvent("猜数字"), CheckEvent("猜数字", "different")});
    HandIn(other_pc, dir / "class", "2026A17");
  }
  // The disk was restored: the local record is gone.
  const std::string local = dir / "data/progress-2026A17.sqlite3";
  {
    RecorderSettings settings = Settings(local, dir / "class", "2026A17");
    settings.pupil = {"room", "2026A17", "李华"};
    // With this the recorder starts from the copy in the class folder. Otherwise the local record
    // would hold only the new check, and handing it in would replace the two earlier events.
    settings.read_back = true;
    ProgressRecorder recorder(settings);
    recorder.Record(CheckEvent("猜数字", "same"));
    recorder.HandIn();
    ASSERT_TRUE(recorder.WaitUntilIdle(kLongEnough));
  }
  // The first two come from the other PC, the last from this one.
  const std::vector<std::string> all{"loaded", "check", "check"};
  EXPECT_EQ(Kinds(local), all);
  EXPECT_EQ(Kinds(HandedInPath(dir / "class", "2026A17")), all);
  EXPECT_EQ(ReadPupilIdentity(local).student_id, "2026A17");
}

}  // namespace
}  // namespace tavuno
