#include "editor/model/blank_check.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

using Lines = std::vector<std::string>;

TEST(PairBlankedLines, EachBlankedLineFindsTheReferenceLineItWasMadeFrom) {
  struct Row {
    const char* what;
    Lines lines;
    Lines reference;
    std::vector<BlankedLine> pairs;
  };
  const Row rows[] = {
      {"same lines",
       {"x = □", "y = 2", "print(□)"},
       {"x = 1", "y = 2", "print(x)"},
       {{0, 0}, {2, 2}}},
      {"keyword blanks, a mark per letter",
       {"□□□ i in range(3):"},
       {"for i in range(3):"},
       {{0, 0}}},
      {"a blank for a Chinese character", {"print('□好')"}, {"print('你好')"}, {{0, 0}}},
      {"the pupil added two lines above",
       {"# mine", "# mine", "a = □", "b = □"},
       {"a = 1", "b = 2"},
       {{2, 0}, {3, 1}}},
      {"the pupil removed a line above",
       {"b = □", "c = □"},
       {"a = 1", "b = 2", "c = 3"},
       {{0, 1}, {1, 2}}},
      {"of two fitting lines the nearer wins", {"x", "x = □"}, {"x = 1", "y", "x = 2"}, {{1, 0}}},
      {"a wrong answer beside a new blank keeps its place", {"a = 7□"}, {"a = 53"}, {{0, 0}}},
      {"no place in the reference", {"a", "b", "c = □"}, {"a = 1"}, {}},
      {"no blank, nothing checked", {"a = 1"}, {"a = 1"}, {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PairBlankedLines(row.lines, row.reference), row.pairs) << row.what;
  }
}

// One letter per line: '-' unchecked, 'o' open, 'R' right, 'W' wrong.
std::string Marks(const BlankCheck& check, int count) {
  std::string marks;
  for (int line = 0; line < count; ++line) {
    if (!check.IsChecked(line)) {
      marks += '-';
      continue;
    }
    marks += "oRW"[static_cast<int>(check.VerdictOn(line))];
  }
  return marks;
}

TEST(BlankCheck, VerdictsFollowTheLinesThroughEditsUndoAndRedo) {
  const Lines reference = {"a = 1", "b = 2", "c = 3"};
  Lines lines = {"a = □", "b = 2", "c = □"};
  BlankCheck check;
  check.Start(3, PairBlankedLines(lines, reference), reference);
  EXPECT_EQ(Marks(check, 3), "o-o");
  EXPECT_EQ(check.Checked(), 2);

  EXPECT_FALSE(check.Judge(0, "a = □"));  // a blank remains: no verdict
  check.Replace(0, {"a = □"}, {"a = 1"});
  EXPECT_TRUE(check.Judge(0, "a = 1"));
  EXPECT_TRUE(check.Judge(2, "c = 4"));
  EXPECT_EQ(Marks(check, 3), "R-W");
  EXPECT_EQ(check.Right(), 1);

  // A line typed above moves every mark down with its line.
  check.Replace(0, {}, {"# note"});
  EXPECT_EQ(Marks(check, 4), "-R-W");
  // Editing a judged line takes its verdict away until it is judged again.
  check.Replace(3, {"c = 4"}, {"c = 3"});
  EXPECT_EQ(Marks(check, 4), "-R-o");
  check.Judge(3, "c = 3");
  EXPECT_EQ(check.Right(), 2);

  // Removing a checked line never shifts its mark onto another line...
  check.Replace(3, {"c = 3"}, {});
  EXPECT_EQ(Marks(check, 3), "-R-");
  EXPECT_EQ(check.Checked(), 2);
  EXPECT_EQ(check.Right(), 1);
  // ...and undo puts the line and its pairing back.
  check.Replace(3, {}, {"c = 3"});
  check.Judge(3, "c = 3");
  EXPECT_EQ(Marks(check, 4), "-R-R");
  // Lines joined into one: the first keeps its pair, the second's waits.
  check.Replace(1, {"a = 1", "b = 2"}, {"a = 1b = 2"});
  EXPECT_EQ(Marks(check, 3), "-oR");
  check.Replace(1, {"a = 1b = 2"}, {"a = 1", "b = 2"});
  check.Judge(1, "a = 1");
  EXPECT_EQ(Marks(check, 4), "-R-R");

  check.Stop();
  EXPECT_FALSE(check.Active());
  EXPECT_EQ(Marks(check, 4), "----");
}

}  // namespace
}  // namespace tavuno
