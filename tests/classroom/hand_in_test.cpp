#include "classroom/hand_in.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/support/child_outcome.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

ProgressEvent At(ProgressEvent event, const char* time) {
  event.time_utc = time;
  return event;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HandInTest, TheCopyIsTheWholeRecordAndNoTemporaryFileStays) {
  TempDir dir;
  fs::create_directories(dir.path() / "class/progress");
  ProgressStore store(dir / "progress.sqlite3");
  store.Append({At(LoadedEvent("你好"), "2026-12-15T08:00:00Z"),
                At(CheckEvent("你好", "same"), "2026-12-15T08:02:00Z")});
  HandIn(store, dir / "class", "pupil1");
  store.Append({At(CheckErrorEvent("你好", "NameError", 3), "2026-12-15T08:03:00Z")});
  HandIn(store, dir / "class", "pupil1");

  EXPECT_EQ(ReadProgressEvents(HandedInPath(dir / "class", "pupil1")),
            ReadProgressEvents(dir / "progress.sqlite3"));
  EXPECT_EQ(ReadProgressEvents(HandedInPath(dir / "class", "pupil1")).size(), 3u);
  EXPECT_EQ(FolderEntries(dir / "class/progress"), std::vector<std::string>{"pupil1.sqlite3"});
}

TEST(HandInTest, AnUnreachableFolderIsAnErrorAndLeavesNothing) {
  TempDir dir;
  ProgressStore store(dir / "progress.sqlite3");
  EXPECT_THROW(HandIn(store, dir / "no-such-class", "pupil1"), ProgressStoreError);
  EXPECT_THROW(HandIn(store, dir.path().string(), "../pupil1"), ProgressStoreError);
  EXPECT_THROW(HandIn(store, dir.path().string(), ".hidden"), ProgressStoreError);
}

// Two hand-ins of one record may overlap; the one that copied less must not
// land over the one that copied more.
TEST(HandInTest, AnOlderCopyNeverReplacesANewerOne) {
  TempDir dir;
  fs::create_directories(dir.path() / "class/progress");
  ProgressStore store(dir / "progress.sqlite3");
  store.Append({At(LoadedEvent("你好"), "2026-12-15T08:00:00Z")});
  fs::copy_file(dir / "progress.sqlite3", dir / "earlier.sqlite3");
  store.Append({At(CheckEvent("你好", "same"), "2026-12-15T08:02:00Z")});
  HandIn(store, dir / "class", "pupil1");
  HandIn(ProgressStore(dir / "earlier.sqlite3"), dir / "class", "pupil1");

  EXPECT_EQ(ReadProgressEvents(HandedInPath(dir / "class", "pupil1")).size(), 2u);
  EXPECT_EQ(FolderEntries(dir / "class/progress"), std::vector<std::string>{"pupil1.sqlite3"});
}

TEST(HandInTest, ARestoredDiskGetsTheRecordBackButANewerOneIsKept) {
  TempDir dir;
  fs::create_directories(dir.path() / "class/progress");
  {
    ProgressStore earlier(dir / "elsewhere.sqlite3");
    earlier.SetPupil({"shared", "A17", "李华"});
    earlier.Append({At(LoadedEvent("猜数字"), "2026-12-14T08:00:00Z")});
    HandIn(earlier, dir / "class", "A17");
  }
  const std::string local = dir / "progress-A17.sqlite3";
  ASSERT_TRUE(ReadBackHandedIn(dir / "class", "A17", local));
  EXPECT_EQ(ReadProgressEvents(local).size(), 1u);
  EXPECT_EQ(ReadPupilIdentity(local).name, "李华");

  // A local record younger than the copy handed in is the pupil's latest.
  {
    ProgressStore store(local);
    store.Append({At(AiAnswerEvent("猜数字"), "2026-12-15T08:00:00Z")});
  }
  const fs::path handed = HandedInPath(dir / "class", "A17");
  fs::last_write_time(handed, fs::last_write_time(local) - std::chrono::hours(1));
  EXPECT_FALSE(ReadBackHandedIn(dir / "class", "A17", local));
  EXPECT_EQ(ReadProgressEvents(local).size(), 2u);

  // Handed in later from another PC: that copy is the newer one.
  fs::last_write_time(handed, fs::last_write_time(local) + std::chrono::hours(2));
  EXPECT_TRUE(ReadBackHandedIn(dir / "class", "A17", local));
  EXPECT_EQ(ReadProgressEvents(local).size(), 1u);

  // Nothing handed in yet: nothing to read back.
  EXPECT_FALSE(ReadBackHandedIn(dir / "class", "B5", dir / "progress-B5.sqlite3"));
  EXPECT_FALSE(fs::exists(dir / "progress-B5.sqlite3"));
}

// Two pupils and a teacher with uids of their own, as on a school server:
// progress/ belongs to the teacher and the teachers' group, mode 3753.
class HandInModesTest : public ::testing::Test {
 protected:
  static constexpr uid_t kPupilA = 50001;
  static constexpr uid_t kPupilB = 50002;
  static constexpr uid_t kTeacher = 50100;
  static constexpr gid_t kTeachers = 50100;

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two pupils";
    fs::permissions(dir_.path(), fs::perms(0755));
    fs::create_directories(dir_.path() / "class/progress");
    fs::permissions(dir_.path() / "class", fs::perms(0755));
    ASSERT_EQ(::chown((dir_ / "class/progress").c_str(), kTeacher, kTeachers), 0);
    ASSERT_EQ(::chmod((dir_ / "class/progress").c_str(), 03753), 0);
    for (const uid_t pupil : {kPupilA, kPupilB}) {
      const std::string home = Home(pupil);
      fs::create_directory(home);
      ASSERT_EQ(::chown(home.c_str(), pupil, pupil), 0);
    }
  }

  std::string Home(uid_t pupil) const { return dir_ / ("home-" + std::to_string(pupil)); }
  std::string Class() const { return dir_ / "class"; }

  // Runs `body` as `uid` with only its own group, in a child.
  static std::string As(uid_t uid, gid_t gid, const std::function<std::string()>& body) {
    return testing::OutcomeInChild([&] {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
          ::setresuid(uid, uid, uid) != 0)
        return std::string("could not switch");
      return body();
    });
  }

  // The pupil's own record with one event, handed in under `name`.
  std::string HandInAs(uid_t pupil, const std::string& name, const std::string& exercise) {
    return As(pupil, pupil, [&] {
      ProgressStore store(Home(pupil) + "/progress.sqlite3");
      store.Append({At(LoadedEvent(exercise), "2026-12-15T08:00:00Z")});
      HandIn(store, Class(), name);
      return std::string("handed in");
    });
  }

  static std::string Attempt(int result) { return result == 0 ? "done" : std::strerror(errno); }

  TempDir dir_;
};

TEST_F(HandInModesTest, APupilCannotReplaceDeleteOrReadAnothersRecord) {
  ASSERT_EQ(HandInAs(kPupilA, "pupilA", "A的练习"), "handed in");
  ASSERT_EQ(HandInAs(kPupilB, "pupilB", "B的练习"), "handed in");
  const std::string a_file = HandedInPath(Class(), "pupilA");

  // Handing in again replaces one's own copy.
  EXPECT_EQ(HandInAs(kPupilA, "pupilA", "A的第二个练习"), "handed in");
  EXPECT_EQ(ReadProgressEvents(a_file).back().exercise, "A的第二个练习");

  // B under A's name: A's copy stays, B's goes in beside it.
  EXPECT_EQ(HandInAs(kPupilB, "pupilA", "B冒充A"), "handed in");
  EXPECT_EQ(ReadProgressEvents(a_file).back().exercise, "A的第二个练习");
  EXPECT_EQ(As(kPupilB, kPupilB, [&] { return Attempt(::unlink(a_file.c_str())); }),
            "Operation not permitted");
  EXPECT_EQ(As(kPupilB, kPupilB,
               [&] {
                 return Attempt(::rename(HandedInPath(Class(), "pupilB").c_str(), a_file.c_str()));
               }),
            "Operation not permitted");
  EXPECT_EQ(As(kPupilB, kPupilB, [&] { return Attempt(::access(a_file.c_str(), R_OK)); }),
            "Permission denied");
  EXPECT_EQ(As(kPupilB, kPupilB,
               [&] { return Attempt(::access((Class() + "/progress").c_str(), R_OK)); }),
            "Permission denied");
  EXPECT_EQ(FolderEntries(Class() + "/progress"),
            (std::vector<std::string>{"pupilA-50002.sqlite3", "pupilA.sqlite3", "pupilB.sqlite3"}));

  // The teacher reads every copy through the folder's group.
  EXPECT_EQ(As(kTeacher, kTeachers,
               [&] { return std::to_string(ReadProgressEvents(a_file).size()) + " events"; }),
            "2 events");
}

// Pupil A makes files under B's name before B's first hand-in: B's copy
// goes in under a name of B's own each time, and A's files stay as A made
// them.
TEST_F(HandInModesTest, FilesPlantedUnderAPupilsNameDoNotBlockTheirHandIn) {
  const std::string b = std::to_string(kPupilB);
  struct Case {
    std::vector<std::string> planted;
    std::string lands_in;
  };
  const Case cases[] = {
      {{"pupilB.sqlite3"}, "pupilB-" + b + ".sqlite3"},
      {{"pupilC.sqlite3", "pupilC-" + b + ".sqlite3"}, "pupilC-" + b + "-1.sqlite3"},
      // A link of A's is as much A's as a file.
      {{"@pupilD.sqlite3"}, "pupilD-" + b + ".sqlite3"},
  };
  for (const Case& c : cases) {
    const std::string name = c.lands_in.substr(0, c.lands_in.find('-'));
    ASSERT_EQ(As(kPupilA, kPupilA,
                 [&] {
                   for (const std::string& file : c.planted) {
                     const std::string path = Class() + "/progress/" + file.substr(file[0] == '@');
                     const int made = file[0] == '@' ? ::symlink("/etc/hostname", path.c_str())
                                                     : ::close(::creat(path.c_str(), 0644));
                     if (made != 0) return std::string(std::strerror(errno));
                   }
                   return std::string("planted");
                 }),
              "planted");
    EXPECT_EQ(HandInAs(kPupilB, name, "B的练习"), "handed in") << name;
    EXPECT_EQ(HandInAs(kPupilB, name, "B的第二个练习"), "handed in") << name;

    const std::string landed = Class() + "/progress/" + c.lands_in;
    EXPECT_EQ(HandInPathFor(Class(), name, kPupilB), landed);
    struct stat status {};
    ASSERT_EQ(::lstat(landed.c_str(), &status), 0) << landed;
    EXPECT_EQ(status.st_uid, kPupilB);
    EXPECT_EQ(ReadProgressEvents(landed).back().exercise, "B的第二个练习") << landed;
    for (const std::string& file : c.planted) {
      ASSERT_EQ(::lstat((Class() + "/progress/" + file.substr(file[0] == '@')).c_str(), &status),
                0);
      EXPECT_EQ(status.st_uid, kPupilA) << file;
      if (file[0] != '@') {
        EXPECT_EQ(status.st_size, 0) << file;
      }
    }
  }
}

TEST_F(HandInModesTest, WithoutTheTeachersGroupTheCopyIsThePupilsAlone) {
  // A folder that does not hand its group on: the group may be all pupils.
  ASSERT_EQ(::chmod((Class() + "/progress").c_str(), 01733), 0);
  ASSERT_EQ(HandInAs(kPupilA, "pupilA", "A的练习"), "handed in");
  struct stat status {};
  ASSERT_EQ(::stat(HandedInPath(Class(), "pupilA").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(status.st_uid, kPupilA);
}

}  // namespace
}  // namespace tavuno
