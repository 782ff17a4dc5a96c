// Every starter exercise checked against itself through the real sandbox,
// and a sample of its digits changed: the check must notice each change.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "check/test_inputs.h"
#include "check/verdict.h"
#include "tests/check/sandbox_runner.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using testing::ReadyXServer;
using testing::RunInSandbox;

// How many changed digits are tried per starter: enough to reach each
// program's branches, few enough to keep the test short.
constexpr std::size_t kChangedDigits = 4;

// Code whose digits can change without changing what the starter prints
// or draws, with these inputs and the check's seed.
const std::map<std::string, std::vector<std::string>> kInvisibleDigits = {
    // randint(1, 101) and randint(1, 110) draw the same number as 100.
    {"猜数字", {"randint(1, 100)"}},
    // The average is whole, and no score lies on the borders.
    {"成绩统计", {"len(scores), 1)", "s >= 60 and s < 90"}},
    // Only the largest number shows.
    {"求最大值函数", {"data = [3, 17, 8, 42, 5, 26]", "numbers[0]"}},
    // range(0, 111, 20) ends at 100 as well.
    {"温度换算", {"101"}},
    // The check waits for nothing and draws at once.
    {"倒计时", {"time.sleep(1)"}},
    {"turtle1", {"speed(0)"}},
    {"画五角星", {"speed(3)"}},
};

std::string ReadStarter(const std::string& name) {
  std::ifstream file(fs::path(TAVUNO_SOURCE_DIR) / "ruvocode" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::string> StarterNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(TAVUNO_SOURCE_DIR) / "ruvocode"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The offsets of the digits in code (not in comments) that may show.
std::vector<std::size_t> VisibleDigits(const std::string& program,
                                       const std::vector<std::string>& invisible) {
  std::vector<bool> hidden(program.size(), false);
  for (const std::string& snippet : invisible) {
    for (std::size_t at = program.find(snippet); at != std::string::npos;
         at = program.find(snippet, at + 1))
      std::fill_n(hidden.begin() + static_cast<long>(at), snippet.size(), true);
  }
  std::vector<std::size_t> digits;
  bool in_comment = false;
  for (std::size_t at = 0; at < program.size(); ++at) {
    if (program[at] == '\n') in_comment = false;
    if (program[at] == '#') in_comment = true;
    if (!in_comment && !hidden[at] && program[at] >= '0' && program[at] <= '9')
      digits.push_back(at);
  }
  return digits;
}

// Up to `count` of the offsets, spread over the program.
std::vector<std::size_t> Spread(const std::vector<std::size_t>& offsets, std::size_t count) {
  if (offsets.size() <= count) return offsets;
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < count; ++i)
    chosen.push_back(offsets[i * (offsets.size() - 1) / (count - 1)]);
  return chosen;
}

class StarterCheckTest : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() { server_ = ReadyXServer().release(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // Checks `pupil` against the reference's runs, stopping at the first run
  // that differs, as the result would name it.
  Verdict Check(const std::string& pupil, const std::vector<Answers>& runs,
                const std::vector<RunOutcome>& reference) {
    std::vector<RunOutcome> mine;
    for (std::size_t run = 0; run < runs.size(); ++run) {
      mine.push_back(RunInSandbox(pupil, runs[run], server_->Files()));
      const Verdict verdict =
          JudgeRuns(mine, std::vector<RunOutcome>(reference.begin(), reference.begin() + run + 1));
      if (verdict.kind != VerdictKind::kSame) return verdict;
    }
    return JudgeRuns(mine, reference);
  }

  static XServer* server_;
};

XServer* StarterCheckTest::server_ = nullptr;

TEST_P(StarterCheckTest, SameAsItselfAndEveryChangedDigitNoticed) {
  ASSERT_TRUE(server_);
  const std::string reference = ReadStarter(GetParam());
  const std::vector<Answers> runs = TestInputRuns(reference);
  std::vector<RunOutcome> reference_runs;
  for (const Answers& answers : runs) {
    reference_runs.push_back(RunInSandbox(reference, answers, server_->Files()));
    const RunOutcome& run = reference_runs.back();
    EXPECT_FALSE(run.error) << run.error_output;
    EXPECT_FALSE(run.time_limit);
    EXPECT_FALSE(run.answers_ran_out) << run.output;
  }
  EXPECT_EQ(Check(reference, runs, reference_runs).kind, VerdictKind::kSame);

  const auto invisible = kInvisibleDigits.find(GetParam());
  for (std::size_t at : Spread(
           VisibleDigits(reference, invisible == kInvisibleDigits.end() ? std::vector<std::string>()
                                                                        : invisible->second),
           kChangedDigits)) {
    std::string changed = reference;
    changed[at] = static_cast<char>('0' + (changed[at] - '0' + 1) % 10);
    const std::size_t line_start = reference.rfind('\n', at) + 1;
    EXPECT_NE(Check(changed, runs, reference_runs).kind, VerdictKind::kSame)
        << "digit " << at - line_start
        << " of: " << reference.substr(line_start, reference.find('\n', at) - line_start);
  }
}

TEST(StarterInputsTest, GuessingReachesTheRightGuessAndLeapYearsCoverTheRules) {
  bool guessed = false;
  for (const Answers& answers : TestInputRuns(ReadStarter("猜数字")))
    guessed |=
        RunInSandbox(ReadStarter("猜数字"), answers).output.find("猜对了") != std::string::npos;
  EXPECT_TRUE(guessed);
  std::string leap_output;
  for (const Answers& answers : TestInputRuns(ReadStarter("判断闰年")))
    leap_output += RunInSandbox(ReadStarter("判断闰年"), answers).output;
  for (const char* line : {"2024 年是闰年", "1900 年不是闰年", "2000 年是闰年"})
    EXPECT_NE(leap_output.find(line), std::string::npos) << line;
}

// A starter saved by Windows Notepad (with a byte-order mark) or by an older
// editor in GBK with its coding line runs as itself, and a changed digit in
// it is still noticed.
TEST(StarterEncodingTest, ABomOrGbkStarterChecksLikeItsUtf8Self) {
  const std::string starter = ReadStarter("判断闰年");
  gsize size = 0;
  gchar* gbk = g_convert(starter.data(), static_cast<gssize>(starter.size()), "GBK", "UTF-8",
                         nullptr, &size, nullptr);
  ASSERT_NE(gbk, nullptr);
  const std::string in_gbk = "# -*- coding: gbk -*-\n" + std::string(gbk, size);
  g_free(gbk);
  const std::vector<Answers> runs = TestInputRuns(starter);
  std::vector<RunOutcome> utf8_runs;
  for (const Answers& answers : runs) utf8_runs.push_back(RunInSandbox(starter, answers));
  for (const std::string& reference : {"\xEF\xBB\xBF" + starter, in_gbk}) {
    ASSERT_EQ(TestInputRuns(reference), runs);
    std::string changed = reference;
    changed.replace(changed.find("29"), 2, "39");
    std::vector<RunOutcome> reference_runs;
    std::vector<RunOutcome> changed_runs;
    for (const Answers& answers : runs) {
      reference_runs.push_back(RunInSandbox(reference, answers));
      changed_runs.push_back(RunInSandbox(changed, answers));
      EXPECT_EQ(reference_runs.back().output, utf8_runs[reference_runs.size() - 1].output)
          << reference_runs.back().error_output;
    }
    EXPECT_EQ(JudgeRuns(reference_runs, reference_runs).kind, VerdictKind::kSame);
    EXPECT_EQ(JudgeRuns(changed_runs, reference_runs).kind, VerdictKind::kDifferent);
  }
}

INSTANTIATE_TEST_SUITE_P(Starters, StarterCheckTest, ::testing::ValuesIn(StarterNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // gtest names: letters and digits only.
                           std::string name;
                           for (unsigned char c : info.param)
                             name += std::isalnum(c) ? std::string(1, static_cast<char>(c))
                                                     : std::to_string(c);
                           return name;
                         });

}  // namespace
}  // namespace tavuno
