#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/text_lines.h"
#include "library/exercise_listing.h"
#include "process/run_command.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

const std::string kStarterFolder = std::string(TAVUNO_SOURCE_DIR) + "/ruvocode";

std::vector<std::string> StarterNames() { return ListExerciseNames(kStarterFolder + "/*"); }

TEST(StarterLibraryTest, HoldsTheExercisesThePupilMeetsFirst) {
  std::vector<std::string> names = StarterNames();
  EXPECT_GE(names.size(), 15u);
  for (const std::string name : {"画正方形", "画五角星", "猜数字", "turtle1"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

// The editor would change CR bytes and a missing last line end on the first
// save, and turn the exercise into a change the pupil never made.
TEST(StarterLibraryTest, EveryExerciseSurvivesTheEditorUnchanged) {
  for (const std::string& name : StarterNames()) {
    std::string stored = ReadFile(kStarterFolder + "/" + name);
    TextLines editor;
    editor.LoadFromFile(kStarterFolder + "/" + name);
    EXPECT_EQ(editor.GetText(), stored) << name;
  }
}

TEST(StarterLibraryTest, EveryExerciseCompiles) {
  TempDir out;
  for (const std::string& name : StarterNames()) {
    CommandResult compiled = RunProgram(
        {"/usr/bin/python3", "-c",
         "import py_compile,sys; py_compile.compile(sys.argv[1], cfile=sys.argv[2], doraise=True)",
         kStarterFolder + "/" + name, out / "compiled.pyc"});
    EXPECT_TRUE(compiled.success) << name;
  }
}

}  // namespace
}  // namespace tavuno
