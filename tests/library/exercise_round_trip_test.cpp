#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/text_lines.h"
#include "library/exercise_listing.h"
#include "library/exercise_paths.h"
#include "library/exercise_store.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScopedCurrentDir;
using testing::TempDir;
using testing::WriteFile;

// Loads the listed exercise `name` the way a click on the list does and
// saves it again unchanged; gives the bytes stored afterwards.
std::string LoadAndSaveAgain(const std::string& name) {
  TextLines editor;
  editor.LoadFromFile(ExerciseLoadPath(name));
  SaveExercise(name, editor);
  return ReadFile("ruvocode/" + name);
}

// Every byte value but CR, with a line feed now and then and at the end: a
// file whose only line ends are the ones saving writes back.
std::string BinaryWithoutCarriageReturns(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes;
  while (bytes.size() + 1 < size) {
    char byte = static_cast<char>(random() % 256);
    bytes += byte == '\r' ? '\0' : byte;
  }
  return bytes + '\n';
}

std::string TenMegabytesOfCode() {
  std::string line = "print(\"画一个正方形\", 12345)  # 注释\n";
  std::string text;
  while (text.size() < 10 * 1024 * 1024) text += line;
  return text;
}

struct RoundTripCase {
  std::string name;
  std::string stored;
  std::string saved_again;
};

TEST(ExerciseRoundTripTest, LoadedAndSavedAgainKeepsEveryByteButLineEnds) {
  TempDir dir;
  ScopedCurrentDir current(dir.path());
  fs::create_directory("ruvocode");
  const std::string gb18030 = "# \xc4\xe3\xba\xc3\nprint('\xca\xfd\xd7\xd6')\n";
  const std::string binary = BinaryWithoutCarriageReturns(256 * 1024);
  const std::string big = TenMegabytesOfCode();
  const std::vector<RoundTripCase> cases = {
      {"crlf", "print(1)\r\nprint(2)\r\n", "print(1)\nprint(2)\n"},
      {"no final break", "print(1)\nprint(2)", "print(1)\nprint(2)\n"},
      {"lone cr", "a\rb\r", "a\nb\n"},
      {"empty", "", ""},
      {"blank lines", "\n\n\n", "\n\n\n"},
      {"gb18030", gb18030, gb18030},
      {"binary", binary, binary},
      {"ten megabytes", big, big},
      {"画 五角星", "import turtle\n", "import turtle\n"},
      {".隐藏", "x = 1\n", "x = 1\n"},
      {"\xb2\xc2\xca\xfd\xd7\xd6", "print(3)\n", "print(3)\n"},  // 猜数字 in GB18030
  };
  for (const RoundTripCase& c : cases) WriteFile("ruvocode/" + c.name, c.stored);
  ASSERT_EQ(ListExerciseNames(ExerciseListSearchPath(dir.path().string() + "/")).size(),
            cases.size());
  for (const RoundTripCase& c : cases) {
    EXPECT_TRUE(LoadAndSaveAgain(c.name) == c.saved_again) << c.name;
  }
  EXPECT_EQ(ListExerciseNames("ruvocode/*").size(), cases.size());
}

}  // namespace
}  // namespace tavuno
