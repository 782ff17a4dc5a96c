// The clean-up of a large streamed answer against merely reading that
// response file and cutting it into lines; the two run side by side so
// that their ratio, not their times, is the figure.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ai/process_response.h"
#include "app/line_breaks.h"
#include "app/text_lines.h"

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

class ResponseFile {
 public:
  ResponseFile() {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base && *base ? base : "/tmp") + "/tavuno-bench-ai-" +
            std::to_string(::getpid()) + ".xls";
    std::ofstream(path_, std::ios::binary) << MakeResponse();
  }
  ~ResponseFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const ResponseFile& SharedResponseFile() {
  static const ResponseFile file;
  return file;
}

void BM_ReadAndSplitResponse(benchmark::State& state) {
  const std::string& path = SharedResponseFile().path();
  for (auto _ : state) {
    std::string contents;
    tavuno::ReadWholeFile(path, contents);
    std::vector<std::string> lines = tavuno::SplitFileText(contents);
    benchmark::DoNotOptimize(lines.data());
  }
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

BENCHMARK(BM_ReadAndSplitResponse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitResponseInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanUpResponse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
