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

// A record as the server writes it, on its line, with `extra` members
// after its own and `report` (a JSON value, none when empty) for the
// program's report.
std::string Record(int index, const std::string& rest = R"("end":"exit","code":90)",
                   const std::string& report = R"("{\"answers_ran_out\":false}")",
                   const std::string& extra = "") {
  return "{\"index\":" + std::to_string(index) + "," + rest +
         R"(,"timed_out":false,"output":"","output_cut":false,"error_output":"",)"
         R"("report_cut":false)" +
         (report.empty() ? "" : ",\"report\":" + report) + extra + "}\n";
}

TEST(SplitRunsTest, ReadsEachRunInTheOrderItEnded) {
  const std::vector<RunRecord> runs = SplitRuns(
      ServerPrinted(
          R"({"index":1,"end":"signal","code":24,"timed_out":true,"output":"hi","output_cut":false,)"
          R"("error_output":"","report_cut":false})"
          "\n"
          R"({"index":0,"end":"exit","code":0,"timed_out":false,"output":"abc","output_cut":true,)"
          R"("error_output":"Trace","report_cut":true})"
          "\n"),
      2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].end.started);
  EXPECT_TRUE(runs[0].end.exited);
  EXPECT_EQ(runs[0].end.exit_status, 0);
  EXPECT_EQ(runs[0].end.output, "abc");
  EXPECT_TRUE(runs[0].end.output_cut);
  EXPECT_EQ(runs[0].end.error_output, "Trace");
  EXPECT_TRUE(runs[0].report.sent);
  EXPECT_TRUE(runs[0].report.cut);
  EXPECT_FALSE(runs[1].report.cut);
  EXPECT_FALSE(runs[1].report.sent);
  EXPECT_FALSE(runs[1].end.exited);
  EXPECT_EQ(runs[1].end.signal, 24);
  EXPECT_TRUE(runs[1].end.timed_out);
  EXPECT_EQ(runs[1].end.output, "hi");
}

TEST(SplitRunsTest, TheProgramsReportIsReadWithItsRun) {
  const std::vector<RunRecord> runs = SplitRuns(
      ServerPrinted(Record(0, R"("end":"exit","code":91)",
                           R"("{\"answers_ran_out\":true,\"read_input\":true,)"
                           R"(\"error\":{\"type\":\"NameError\",\"message\":\"NameError: x\",)"
                           R"(\"line\":2}}")") +
                    Record(1, R"("end":"exit","code":90)", R"("{\"answers_ran_out\":")")),
      2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].report.sent);
  EXPECT_TRUE(runs[0].report.report.written);
  EXPECT_TRUE(runs[0].report.report.answers_ran_out);
  EXPECT_EQ(runs[0].report.report.error, (PythonError{"NameError", "NameError: x", 2}));
  // Something came that was no report.
  EXPECT_TRUE(runs[1].report.sent);
  EXPECT_FALSE(runs[1].report.report.written);
}

// Any bytes a program prints come back exactly: the server sends those
// that are not UTF-8 as lone surrogates, and JSON escapes the rest.
TEST(SplitRunsTest, OutputComesBackByteForByte) {
  const std::vector<RunRecord> runs = SplitRuns(
      ServerPrinted(
          R"({"index":0,"end":"exit","code":90,"timed_out":false,"output":"一\u0000\n\"\\)"
          "\xED\xB3\xBF\xED\xB2\x80\xED\xB3\xAD\xED\xB2\xB2\xED\xB2\x80"
          R"(","output_cut":false,"error_output":"Trace","report_cut":false})"
          "\n"),
      1);
  EXPECT_EQ(runs[0].end.output, std::string("一\0\n\"\\\xFF\x80\xED\xB2\x80", 12));
  EXPECT_EQ(runs[0].end.error_output, "Trace");
  // Only a whole surrogate stands for a byte.
  EXPECT_EQ(BytesFromServerText("\xED\x9F\xBF\xED\xB2"), "\xED\x9F\xBF\xED\xB2");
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

std::string WithoutLineEnd(std::string record) {
  record.pop_back();
  return record;
}

std::string CutShort(std::string record) { return record.substr(0, record.size() / 2) + "\n"; }

std::string Replaced(std::string record, const std::string& from, const std::string& to) {
  return record.replace(record.find(from), from.size(), to);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SplitRunsUntold,
    ::testing::Values(
        UntoldRow{"Nothing", ""}, UntoldRow{"OnlyTheOther", Record(0)},
        UntoldRow{"TruncatedJson", CutShort(Record(1))},
        UntoldRow{"NoLineEnd", WithoutLineEnd(Record(1))}, UntoldRow{"IndexBeyond", Record(2)},
        UntoldRow{"NegativeIndex", Record(-1)},
        UntoldRow{"IndexNotANumber", R"({"index":"1",)" + Record(1).substr(10)},
        UntoldRow{"UnknownEnd", Record(1, R"("end":"crashed","code":0)")},
        UntoldRow{"CodeNotANumber", Record(1, R"("end":"exit","code":"90")")},
        UntoldRow{"FlagNotABool", Replaced(Record(1), R"("timed_out":false)", R"("timed_out":0)")},
        UntoldRow{"AMemberTwice", Record(1, R"("end":"exit","end":"exit","code":90)")},
        UntoldRow{"AMemberMissing", Record(1, R"("end":"exit")")},
        UntoldRow{"AMemberOfItsOwn", Record(1, R"("end":"exit","code":90)", "", R"(,"same":true)")},
        // A second output after the server's own, as a report that closed
        // its object early would give.
        UntoldRow{"AForgedSecondOutput",
                  Record(1, R"("end":"exit","code":90)", R"("{}")", R"(,"output":"42\n")")},
        UntoldRow{"ReportCutAndWhole",
                  Replaced(Record(1), R"("report_cut":false)", R"("report_cut":true)")},
        // The program's report is the server's string, never its JSON.
        UntoldRow{"ReportNotAString",
                  Record(1, R"("end":"exit","code":90)", R"({"answers_ran_out":false})")},
        UntoldRow{"TwoObjectsOnALine", WithoutLineEnd(Record(1)) + Record(1)},
        UntoldRow{"NotAnObject", "[1]\n" + Record(1)},
        UntoldRow{"SaidTwiceAfterGarbage", Record(0) + Record(0) + Record(1)},
        UntoldRow{"Unstarted", Record(1, R"("end":"unstarted","code":125)", "")}),
    [](const auto& info) { return info.param.name; });

TEST(SplitRunsTest, ASandboxOutOfTimeTimesOutEveryRunItDidNotTell) {
  ProgramEnd server = ServerPrinted(Record(0));
  server.exited = false;
  server.timed_out = true;
  const std::vector<RunRecord> runs = SplitRuns(server, 2);
  EXPECT_FALSE(runs[0].end.timed_out);
  EXPECT_TRUE(runs[1].end.started);
  EXPECT_TRUE(runs[1].end.timed_out);
}

}  // namespace
}  // namespace tavuno
