// The clean-up of a large streamed answer against merely reading that
// response file and cutting it into lines; the two run side by side so
// that their ratio, not their times, is the figure. Both formats: the
// design's stream and an OpenAI-compatible one in pieces of 1 to 5
// characters.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ai/chat_response.h"
#include "ai/process_response.h"
#include "base/line_breaks.h"
#include "base/text_lines.h"
#include "tests/ai/chat_bodies.h"

namespace {

// About 2 MB in about 40,000 lines: fragments of a fenced program with
// explanations, a blank line after each, the end line last.
std::string MakeResponse() {
  const std::vector<std::string> fragments = {
      "下面是一个猜数字的程序：\\n",
      "```python\\n",
      "import random\\n",
      "secret = random.randint(1, 100)\\n",
      "while True:\\n",
      "    guess = int(input(\\\"请输入一个数字：\\\"))\\n",
      "    if guess \\u003c secret:\\n",
      "        print(\\\"太小了\\\", guess,\\n",
      "              end=\\\"\\\\n\\\")\\n",
      "    elif guess \\u003e secret or\\n",
      "         guess == 0:\\n",
      "        print(`太大了`)\\n",
      "    else:\\n",
      "        print(\\\"猜对了！\\\")\\n",
      "        break\\n",
      "```\\n",
      "这个程序使用 while 循环，直到猜对为止。\\n",
  };
  std::string response;
  for (std::size_t i = 0; response.size() < 2'000'000; ++i) {
    response += "data: {\"id\":\"cht01\",\"choices\":[{\"delta\":{\"content\":\"" +
                fragments[i % fragments.size()] + "\"},\"index\":0}]}\n\n";
  }
  response += "data: [DONE]\n";
  return response;
}

// About 2 MB of an OpenAI-compatible stream: a fenced program with
// explanations, cut into pieces of 1 to 5 characters, one chunk each.
std::string MakeOpenAiResponse() {
  const std::string answer =
      "下面是一个猜数字的程序：\n```python\nimport random\nsecret = random.randint(1, 100)\n"
      "while True:\n    guess = int(input(\"请输入一个数字：\"))\n    if guess < secret:\n"
      "        print(\"太小了\", guess)\n    elif guess > secret:\n        print('太大了')\n"
      "    else:\n        print(\"猜对了！\")\n        break\n```\n"
      "这个程序使用 while 循环，直到猜对为止。\n";
  std::string text;
  while (text.size() < 40'000) text += answer;
  std::mt19937 random(5);
  return tavuno::testing::OpenAiStreamBody(tavuno::testing::CutIntoPieces(text, random));
}

class ResponseFile {
 public:
  explicit ResponseFile(const std::string& name, const std::string& contents) {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base && *base ? base : "/tmp") + "/tavuno-bench-ai-" + name + "-" +
            std::to_string(::getpid()) + ".xls";
    std::ofstream(path_, std::ios::binary) << contents;
  }
  ~ResponseFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const ResponseFile& SharedResponseFile() {
  static const ResponseFile file("design", MakeResponse());
  return file;
}

const ResponseFile& OpenAiResponseFile() {
  static const ResponseFile file("openai", MakeOpenAiResponse());
  return file;
}

void ReadAndSplit(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    std::string contents;
    tavuno::ReadWholeFile(path, contents);
    std::vector<std::string> lines = tavuno::SplitFileText(contents);
    benchmark::DoNotOptimize(lines.data());
  }
}

void BM_ReadAndSplitResponse(benchmark::State& state) {
  ReadAndSplit(state, SharedResponseFile().path());
}

// The split alone, from bytes already in memory: a stricter yardstick than
// the read, whose cost here is mostly the system's.
void BM_SplitResponseInMemory(benchmark::State& state) {
  std::string contents;
  tavuno::ReadWholeFile(SharedResponseFile().path(), contents);
  for (auto _ : state) {
    std::vector<std::string> lines = tavuno::SplitFileText(contents);
    benchmark::DoNotOptimize(lines.data());
  }
}

void BM_CleanUpResponse(benchmark::State& state) {
  std::string contents;
  tavuno::ReadWholeFile(SharedResponseFile().path(), contents);
  const std::vector<std::string> lines = tavuno::SplitFileText(contents);
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["bytes"] = static_cast<double>(contents.size());
  for (auto _ : state) {
    // The copy stands for the response buffer the clean-up consumes.
    tavuno::AnswerBuffers buffers = tavuno::ProcessResponse(lines);
    benchmark::DoNotOptimize(buffers.program_lines.data());
  }
}

void BM_ReadAndSplitOpenAiResponse(benchmark::State& state) {
  ReadAndSplit(state, OpenAiResponseFile().path());
}

// What the window does once curl has ended: read the file whole and
// interpret it.
void BM_ReadAndInterpretOpenAiResponse(benchmark::State& state) {
  const std::string& path = OpenAiResponseFile().path();
  std::string probe;
  tavuno::ReadWholeFile(path, probe);
  state.counters["bytes"] = static_cast<double>(probe.size());
  for (auto _ : state) {
    std::string contents;
    tavuno::ReadWholeFile(path, contents);
    tavuno::ChatResponse response = tavuno::InterpretResponse(contents, "key");
    if (response.kind != tavuno::ChatResponse::Kind::kProgram) state.SkipWithError("no program");
    benchmark::DoNotOptimize(response.program_lines.data());
  }
}

BENCHMARK(BM_ReadAndSplitResponse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitResponseInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanUpResponse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndSplitOpenAiResponse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndInterpretOpenAiResponse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
