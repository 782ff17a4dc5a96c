/*
 * Times case-blind replacement and the making of digit, letter and keyword blanks over a megabyte
 * of generated Python, next to plain copies as yardsticks. PythonText() builds the shared text
 * once, and the near-miss case has a text of its own. Each timed loop hands its result to
 * DoNotOptimize, so that the compiler cannot drop the work.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/blank_mark.h"
#include "blanks/digit_letter_blanks.h"
#include "blanks/keyword_blanks.h"
#include "blanks/random_source.h"
#include "blanks/replace_ignore_case.h"

namespace tavuno {
namespace {

// 1,048,576 bytes, the exact length of both texts below.
constexpr std::size_t kTextSize = 1 << 20;

// About a megabyte of the kind of code the pupils work on: short programs
// with Chinese comments, strings and turtle drawing.
const std::string& PythonText() {
  static const std::string text = [] {
    std::string result;
    for (int lesson = 0; result.size() < kTextSize; ++lesson) {
      const std::string n = std::to_string(lesson);
      // The lesson number makes the programs differ. The pen size runs from 1 to 7 and round
      // again: lesson 6 gives 7, lesson 7 gives 1.
      result += "# 第" + n +
                "课：用循环画图形，并打印结果\n"
                "import turtle\nimport random\n\n"
                "def draw_star(size, color):\n"
                "    \"\"\"画一个五角星\"\"\"\n"
                "    turtle.pensize(" +
                std::to_string(lesson % 7 + 1) +
                ")\n"
                "    turtle.color(color)\n"
                "    for i in range(5):\n"
                "        turtle.forward(size)  # 向前走\n"
                "        turtle.right(144)\n\n"
                "class Student:\n"
                "    def __init__(self, name, score):\n"
                "        self.name = name\n"
                "        self.score = score\n\n"
                "scores = [" +
                n +
                ", 89, 73, 100, 65]\n"
                "total = 0\n"
                "while total < 300:\n"
                "    total += random.randint(1, 10)\n"
                "    if total % 7 == 0:\n"
                "        continue\n"
                "    if total > 250:\n"
                "        break\n"
                "name = input(\"请输入你的名字：\")\n"
                "print(\"你好，\" + name + \"！你的总分是\", total)\n"
                "print('平均分：', sum(scores) / len(scores))\n\n";
    }
    // The loop ends with the program that reaches the size, so the surplus is cut off, perhaps in
    // the middle of that program.
    result.resize(kTextSize);
    return result;
  }();
  return text;
}

void BM_CopyText(benchmark::State& state) {
  const std::string& text = PythonText();
  for (auto _ : state) {
    std::string copy(text);
    benchmark::DoNotOptimize(copy.data());
    // DoNotOptimize keeps the pointer; this makes the copied bytes count as read, so their writes
    // stay.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CopyText);

void BM_ReplaceAllIgnoreCase(benchmark::State& state, std::string pattern) {
  const std::string& text = PythonText();
  // Made before the loop, so that building it is not timed.
  const std::string replacement(kBlankMark);
  for (auto _ : state) {
    std::string result = ReplaceAllIgnoreCase(text, pattern, replacement);
    benchmark::DoNotOptimize(result.data());
  }
  // Counts the bytes of the input, not of the result, so that the rates compare with
  // BM_CopyText's.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_ReplaceAllIgnoreCase, digit_7, std::string("7"));
BENCHMARK_CAPTURE(BM_ReplaceAllIgnoreCase, common_digit_0, std::string("0"));
BENCHMARK_CAPTURE(BM_ReplaceAllIgnoreCase, rare_letter_q, std::string("q"));
BENCHMARK_CAPTURE(BM_ReplaceAllIgnoreCase, common_letter_e, std::string("e"));
// The commonest letter of this text: about one byte in twenty.
BENCHMARK_CAPTURE(BM_ReplaceAllIgnoreCase, commonest_letter_t, std::string("t"));

BENCHMARK_CAPTURE(BM_ReplaceAllIgnoreCase, keyword_print, std::string("print"));
// A full program holds "nt" five times (two in print, one each in Student, randint and continue)
// but "print" only twice.
BENCHMARK_CAPTURE(BM_ReplaceAllIgnoreCase, keyword_nt, std::string("nt"));
BENCHMARK_CAPTURE(BM_ReplaceAllIgnoreCase, keyword_for, std::string("for"));
// The longest word of the list, with a replacement of 24 bytes.
BENCHMARK_CAPTURE(BM_ReplaceAllIgnoreCase, keyword_continue, std::string("continue"));

// A text and pattern that make a naive search quadratic; the copy of the same
// text is the yardstick.
const std::string& RepetitiveText() {
  static const std::string text(kTextSize, 'a');
  return text;
}

void BM_CopyRepetitiveText(benchmark::State& state) {
  for (auto _ : state) {
    std::string copy(RepetitiveText());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyRepetitiveText);

void BM_ReplaceNearMisses(benchmark::State& state) {
  // Ignoring case, the first 1000 letters match at each start and the final b fails. A naive
  // search would make about 1001 comparisons at each of 1,047,576 starts, roughly a billion, and
  // find nothing.
  const std::string pattern = std::string(1000, 'A') + "b";
  for (auto _ : state) {
    std::string result = ReplaceAllIgnoreCase(RepetitiveText(), pattern, kBlankMark);
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(BM_ReplaceNearMisses);

// A fixed second keeps the draws, and so the work, the same in every run.
ClockRandomSource FixedSecondSource() {
  return ClockRandomSource([] { return 1700000000u; },
                           std::make_unique<MersenneTwisterGenerator>());
}

void BM_MakeDigitBlanks(benchmark::State& state) {
  // One source serves all iterations, and its setup stays outside the timing.
  ClockRandomSource random = FixedSecondSource();
  for (auto _ : state) benchmark::DoNotOptimize(MakeDigitBlanks(PythonText(), random).data());
}
BENCHMARK(BM_MakeDigitBlanks);

void BM_MakeLetterBlanks(benchmark::State& state) {
  ClockRandomSource random = FixedSecondSource();
  for (auto _ : state) benchmark::DoNotOptimize(MakeLetterBlanks(PythonText(), random).data());
}
BENCHMARK(BM_MakeLetterBlanks);

void BM_MakeKeywordBlanks(benchmark::State& state) {
  ClockRandomSource random = FixedSecondSource();
  for (auto _ : state) {
    // DesignKeywords() is called inside the loop, so its cost is part of the figure.
    benchmark::DoNotOptimize(MakeKeywordBlanks(PythonText(), random, DesignKeywords()).data());
  }
}
BENCHMARK(BM_MakeKeywordBlanks);

}  // namespace
}  // namespace tavuno

BENCHMARK_MAIN();
