#include "check/run_records.h"

#include <gtest/gtest.h>

#include <string>

namespace tavuno {
namespace {

ProgramEnd ServerPrinted(std::string output) {
  ProgramEnd server;
  server.exited = true;
  server.exit_status = 0;
  server.output = std::move(output);
  return server;
}

TEST(SplitRunsTest, ReadsEachRunInTheOrderItEnded) {
  const std::vector<RunRecord> runs = SplitRuns(ServerPrinted("1 signal 24 1 0 0 2 0 0\nhi"
                                                              "0 exit 0 0 1 1 3 5 2\nabcTrace{}"),
                                                2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].end.started);
  EXPECT_TRUE(runs[0].end.exited);
  EXPECT_EQ(runs[0].end.exit_status, 0);
  EXPECT_EQ(runs[0].end.output, "abc");
  EXPECT_TRUE(runs[0].end.output_cut);
  EXPECT_EQ(runs[0].end.error_output, "Trace");
  EXPECT_EQ(runs[0].report, "{}");
  EXPECT_TRUE(runs[0].report_cut);
  EXPECT_FALSE(runs[1].report_cut);
  EXPECT_FALSE(runs[1].end.exited);
  EXPECT_EQ(runs[1].end.signal, 24);
  EXPECT_TRUE(runs[1].end.timed_out);
  EXPECT_EQ(runs[1].end.output, "hi");
}

struct UntoldRow {
  std::string name;
  std::string printed;
};

class SplitRunsUntold : public ::testing::TestWithParam<UntoldRow> {};

// Whatever the server did not tell whole counts as not run: never as a run
// that printed nothing, which could compare equal to the reference.
TEST_P(SplitRunsUntold, RunIsNotStarted) {
  const std::vector<RunRecord> runs = SplitRuns(ServerPrinted(GetParam().printed), 2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_FALSE(runs[1].end.started);
  EXPECT_FALSE(runs[1].end.timed_out);
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitRunsUntold,
                         ::testing::Values(UntoldRow{"Nothing", ""},
                                           UntoldRow{"OnlyTheOther", "0 exit 0 0 0 0 0 0 0\n"},
                                           UntoldRow{"CutShort", "1 exit 0 0 0 0 10 0 0\nabc"},
                                           UntoldRow{"NoLineEnd", "1 exit 0 0 0 0 0 0 0"},
                                           UntoldRow{"IndexBeyond", "2 exit 0 0 0 0 0 0 0\n"},
                                           UntoldRow{"UnknownEnd", "1 crashed 0 0 0 0 0 0 0\n"},
                                           UntoldRow{"NotANumber", "1 exit x 0 0 0 0 0 0\n"},
                                           UntoldRow{"FlagNotZeroOrOne", "1 exit 0 2 0 0 0 0 0\n"},
                                           UntoldRow{"WordTooMany", "1 exit 0 0 0 0 0 0 0 0\n"},
                                           UntoldRow{"Negative", "1 exit 0 0 0 0 -1 0 0\n"},
                                           UntoldRow{"SaidTwiceAfterGarbage",
                                                     "0 exit 0 0 0 0 0 0 0\n0 exit 0 0 0 0 0 0 0\n"
                                                     "1 exit 0 0 0 0 0 0 0\n"},
                                           UntoldRow{"Unstarted", "1 unstarted 125 0 0 0 0 0 0\n"}),
                         [](const auto& info) { return info.param.name; });

TEST(SplitRunsTest, ASandboxOutOfTimeTimesOutEveryRunItDidNotTell) {
  ProgramEnd server = ServerPrinted("0 exit 0 0 0 0 0 0 0\n");
  server.exited = false;
  server.timed_out = true;
  const std::vector<RunRecord> runs = SplitRuns(server, 2);
  EXPECT_FALSE(runs[0].end.timed_out);
  EXPECT_TRUE(runs[1].end.started);
  EXPECT_TRUE(runs[1].end.timed_out);
}

}  // namespace
}  // namespace tavuno
