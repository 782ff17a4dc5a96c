#include "check/memory_cgroup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A cgroup2 tree as a systemd user session has it, in a plain folder: the
// user's service, its app.slice giving memory to its children, and the
// scope this process is in.
class MemoryCgroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Group("", "cpu memory pids");
    Group(kSlice, "memory pids");
    Group(kSlice + "/app-tavuno.scope", "");
  }
  void Group(const std::string& path, const std::string& children_get) {
    const fs::path folder = root_.path() / path;
    fs::create_directories(folder);
    std::ofstream(folder / "cgroup.subtree_control") << children_get << "\n";
    std::ofstream(folder / "cgroup.procs");
  }
  std::optional<std::string> ParentOf(const std::string& own) {
    return MemoryCgroupParent(own, root_.path().string());
  }
  const std::string kSlice = "user.slice/user-1000.slice/user@1000.service/app.slice";
  TempDir root_;
};

TEST_F(MemoryCgroupTest, TheParentOfTheSessionsScopeWhenItGivesMemory) {
  EXPECT_EQ(ParentOf("0::/" + kSlice + "/app-tavuno.scope\n"), (root_.path() / kSlice).string());
  // The older hierarchy's lines beside it change nothing.
  EXPECT_EQ(ParentOf("4:memory:/x\n0::/" + kSlice + "/app-tavuno.scope\n"),
            (root_.path() / kSlice).string());
  // The root group itself, for a process that sits there.
  EXPECT_EQ(ParentOf("0::/\n"), root_.path().string());
}

TEST_F(MemoryCgroupTest, NoneWhereTheSessionOffersNoPlace) {
  Group(kSlice + "/session.slice", "pids");
  Group(kSlice + "/session.slice/terminal.scope", "");
  for (const std::string& own :
       {std::string("4:memory:/process_api/1\n1:cpu:/\n"),    // only the older hierarchy
        "0::/" + kSlice + "/session.slice/terminal.scope\n",  // no memory for the children
        std::string("0::/gone.slice/gone.scope\n")}) {
    EXPECT_FALSE(ParentOf(own)) << own;
  }
}

TEST_F(MemoryCgroupTest, AGroupOfItsOwnWithTheLimitAndNoSwap) {
  const fs::path parent = root_.path() / kSlice;
  const MemoryCgroup first(parent.string(), 12345);
  const MemoryCgroup second(parent.string(), 12345);
  ASSERT_FALSE(first.ProcsFile().empty());
  const fs::path folder = fs::path(first.ProcsFile()).parent_path();
  EXPECT_EQ(folder.parent_path(), parent);
  EXPECT_NE(second.ProcsFile(), first.ProcsFile());
  std::ifstream max(folder / "memory.max");
  std::string limit;
  max >> limit;
  EXPECT_EQ(limit, "12345");
  std::ifstream swap(folder / "memory.swap.max");
  std::string swap_limit;
  swap >> swap_limit;
  EXPECT_EQ(swap_limit, "0");
  EXPECT_TRUE(MemoryCgroup((root_.path() / "missing").string(), 1).ProcsFile().empty());
}

}  // namespace
}  // namespace tavuno
