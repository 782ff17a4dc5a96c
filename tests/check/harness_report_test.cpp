#include "check/harness_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "check/run_outcome.h"

namespace tavuno {
namespace {

TEST(HarnessReportTest, ReadsErrorAnswersAndWindows) {
  const HarnessReport report = ParseHarnessReport(R"({
    "answers_ran_out": true,
    "error": {"type": "NameError", "message": "NameError: name 'x' is not defined", "line": 3},
    "windows": [{"class": "Tk", "children": [
      {"class": "Canvas", "items": [{"kind": "line", "coords": [0.0, -0.5, 100.0, 0.0],
        "fill": "#ff0000", "width": 2.0}], "children": []},
      {"class": "Label", "text": "你好", "children": []}]}]})");
  EXPECT_TRUE(report.written);
  EXPECT_TRUE(report.answers_ran_out);
  // Unless the harness says otherwise, a program may have read input.
  EXPECT_TRUE(report.read_input);
  EXPECT_FALSE(ParseHarnessReport(R"({"answers_ran_out": false, "read_input": false})").read_input);
  EXPECT_TRUE(ParseHarnessReport(R"({"answers_ran_out": false, "read_input": 0})").read_input);
  EXPECT_EQ(report.error, (PythonError{"NameError", "NameError: name 'x' is not defined", 3}));
  const Drawing expected = {WindowWidget{
      "Tk",
      "",
      {},
      {WindowWidget{
           "Canvas", "", {CanvasItem{"line", {0, -0.5, 100, 0}, "#ff0000", "", 2, ""}}, {}},
       WindowWidget{"Label", "你好", {}, {}}}}};
  EXPECT_EQ(report.drawing, expected);
}

TEST(HarnessReportTest, MissingOrForgedReportIsEmpty) {
  // A program can write anything over its report, nested without end too.
  const std::string deep = "{\"windows\": " + std::string(1'000'000, '[');
  for (const std::string& json : {std::string(), std::string("not json"), std::string("[1, 2]"),
                                  std::string("{\"answers_ran_out\": 1}"),
                                  std::string("{\"error\": 5, \"windows\": {}}"), deep}) {
    const HarnessReport report = ParseHarnessReport(json);
    EXPECT_FALSE(report.written) << json.substr(0, 40);
    EXPECT_FALSE(report.answers_ran_out) << json.substr(0, 40);
    EXPECT_FALSE(report.error) << json.substr(0, 40);
    EXPECT_TRUE(report.drawing.empty()) << json.substr(0, 40);
  }
  // Members of the wrong kind are dropped one by one.
  const HarnessReport odd =
      ParseHarnessReport(R"({"answers_ran_out": false, "error": 5, "windows": {}})");
  EXPECT_TRUE(odd.written);
  EXPECT_FALSE(odd.error);
  EXPECT_TRUE(odd.drawing.empty());
}

TEST(RunOutcomeTest, CpuLimitAndWallClockAreTheTimeLimit) {
  const std::string error_report =
      R"({"answers_ran_out": false, "error": {"type": "ZeroDivisionError"}})";
  const auto exited = [](int status) {
    ProgramEnd end;
    end.exited = true;
    end.exit_status = status;
    return end;
  };
  const ProgramEnd killed_inside = exited(128 + 24);  // SIGXCPU
  const ProgramEnd killed_hard = exited(128 + 9);
  const ProgramEnd failed = exited(kHarnessFinishedWithError);
  ProgramEnd wall_clock;
  wall_clock.timed_out = true;
  EXPECT_TRUE(InterpretRun(killed_inside, "").time_limit);
  EXPECT_TRUE(InterpretRun(killed_hard, "").time_limit);
  EXPECT_TRUE(InterpretRun(wall_clock, error_report).time_limit);
  EXPECT_FALSE(InterpretRun(wall_clock, error_report).error);
  const RunOutcome error = InterpretRun(failed, error_report);
  EXPECT_FALSE(error.time_limit);
  ASSERT_TRUE(error.error);
  EXPECT_EQ(error.error->type, "ZeroDivisionError");
}

// A program that ends its own process, or is killed, before the harness
// could write its report has not run to its end.
TEST(RunOutcomeTest, ARunWithoutReportIsAnEndWithoutError) {
  ProgramEnd exited;
  exited.exited = true;
  exited.exit_status = 3;
  exited.output = "half\n";
  ProgramEnd crashed;
  crashed.signal = 11;
  for (const auto& [end, report, how] :
       {std::tuple{exited, std::string(), std::string("退出码 3")},
        std::tuple{crashed, std::string("{\"answers_ran_out\": fal"), std::string("信号 11")}}) {
    const RunOutcome run = InterpretRun(end, report);
    ASSERT_TRUE(run.error) << how;
    EXPECT_EQ(run.error->type, "");
    EXPECT_TRUE(run.error->message.starts_with("程序没有正常运行到最后")) << run.error->message;
    EXPECT_NE(run.error->message.find(how), std::string::npos) << run.error->message;
    EXPECT_TRUE(run.read_input);
    EXPECT_EQ(run.output, end.output);
  }
  ProgramEnd clean;
  clean.exited = true;
  clean.exit_status = kHarnessFinished;
  const RunOutcome run = InterpretRun(clean, R"({"answers_ran_out": false, "read_input": false})");
  EXPECT_FALSE(run.error);
  EXPECT_FALSE(run.read_input);
}

struct ChannelRow {
  std::string name;
  // How the run ended: an exit status, or a signal when negative.
  int end;
  std::string report;
  // The error's type the run ends with, none for none.
  std::optional<std::string> error;
  bool drawn;
};

void PrintTo(const ChannelRow& row, std::ostream* out) { *out << row.name; }

class RunOutcomeChannel : public ::testing::TestWithParam<ChannelRow> {};

// The end the server saw decides; the report only adds to it, and only
// when it is the one the harness wrote.
TEST_P(RunOutcomeChannel, TheEndDecidesAndTheReportCountsOnlyWhenItMatches) {
  const ChannelRow& row = GetParam();
  ProgramEnd end;
  end.exited = row.end >= 0;
  end.exit_status = row.end >= 0 ? row.end : -1;
  end.signal = row.end < 0 ? -row.end : 0;
  const RunOutcome outcome = InterpretRun(end, row.report);
  EXPECT_EQ(outcome.error ? std::optional(outcome.error->type) : std::nullopt, row.error);
  EXPECT_EQ(!outcome.drawing.empty(), row.drawn);
}

// A drawing of very many items fills more than is kept of the report.
TEST(RunOutcomeTest, AReportCutShortAddsNothingButTheFailure) {
  ProgramEnd end;
  end.exited = true;
  end.exit_status = kHarnessFinished;
  const std::string start = R"({"answers_ran_out": false, "windows": [{"class": "Tk", )";
  const RunOutcome clean = InterpretRun(end, start, true);
  EXPECT_FALSE(clean.error);
  EXPECT_TRUE(clean.drawing.empty());
  end.exit_status = kHarnessFinishedWithError;
  const RunOutcome failed = InterpretRun(end, start, true);
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->type, kUnreadError);
}

const std::string kDrawn = R"({"answers_ran_out": false, "windows": [{"class": "Tk"}]})";
const std::string kFailed =
    R"({"answers_ran_out": false, "error": {"type": "ZeroDivisionError", "line": 1}})";

INSTANTIATE_TEST_SUITE_P(
    Rows, RunOutcomeChannel,
    ::testing::Values(
        ChannelRow{"FinishedWithDrawing", kHarnessFinished, kDrawn, std::nullopt, true},
        ChannelRow{"FinishedWithError", kHarnessFinishedWithError, kFailed, "ZeroDivisionError",
                   false},
        // An end without the harness's report is no clean end.
        ChannelRow{"EndedItselfQuietly", 0, "", "", false},
        // What a program can write on the report's channel itself.
        ChannelRow{"EndedItselfAfterAReport", 0, kDrawn, kForgedReportError, false},
        ChannelRow{"EndedWithAStatusAfterAReport", 3, kFailed, kForgedReportError, false},
        ChannelRow{"ErrorClaimedCleanEnd", kHarnessFinished, kFailed, kForgedReportError, false},
        ChannelRow{"CleanReportOnAFailedRun", kHarnessFinishedWithError, kDrawn, kForgedReportError,
                   false},
        ChannelRow{"TwoReports", kHarnessFinishedWithError, kDrawn + kFailed, kForgedReportError,
                   false},
        ChannelRow{"BytesAfterTheReport", kHarnessFinished, kDrawn + "x", kForgedReportError,
                   false},
        ChannelRow{"NoReportFromTheHarness", kHarnessFinished, "", kForgedReportError, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tavuno
