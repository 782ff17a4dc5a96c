/*
 * Checks the two steps that turn what a run left behind into its outcome. ParseHarnessReport reads
 * the JSON report, and InterpretRun combines it with the way the process ended. The pupil's
 * program can overwrite the report, so unusable text has to give an empty report. A run stopped by
 * the wall clock counts as out of time even if its report holds an error.
 */
#include "check/harness_report.h"

#include <gtest/gtest.h>

#include <string>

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
  EXPECT_TRUE(report.answers_ran_out);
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
  // The cases are no text, text that is no JSON, JSON that is no object, an object whose values
  // have the wrong types, and a million open brackets, which would overflow the stack of a parser
  // that recurses without a depth limit.
  for (const std::string& json : {std::string(), std::string("not json"), std::string("[1, 2]"),
                                  std::string("{\"error\": 5, \"windows\": {}}"), deep}) {
    const HarnessReport report = ParseHarnessReport(json);
    EXPECT_FALSE(report.answers_ran_out) << json.substr(0, 40);
    EXPECT_FALSE(report.error) << json.substr(0, 40);
    EXPECT_TRUE(report.drawing.empty()) << json.substr(0, 40);
  }
}

TEST(RunOutcomeTest, CpuLimitAndWallClockAreTheTimeLimit) {
  const std::string error_report = R"({"error": {"type": "ZeroDivisionError"}})";
  const auto exited = [](int status) {
    ProgramEnd end;
    end.exited = true;
    end.exit_status = status;
    return end;
  };
  // A status of 128 plus a signal number tells which signal ended the program: 152 is SIGXCPU at
  // the soft CPU limit, and 137 below is SIGKILL, which the kernel sends at the hard one.
  const ProgramEnd killed_inside = exited(128 + 24);  // SIGXCPU
  const ProgramEnd killed_hard = exited(128 + 9);
  const ProgramEnd failed = exited(1);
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

}  // namespace
}  // namespace tavuno
