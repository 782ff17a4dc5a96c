#include "editor/model/line_marks.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

std::string Bar(const ChangeMarks& marks, int count) {
  std::string bar;
  for (int i = 0; i < count; ++i) bar += "-MS"[static_cast<int>(marks.At(i))];
  return bar;
}

TEST(ChangeMarks, ChangedLinesTurnSavedAndAFreshTextClearsThem) {
  ChangeMarks marks;
  marks.Reset(5);
  marks.Replace(1, 1, 1);  // typing in line 1
  EXPECT_EQ(Bar(marks, 5), "-M---");
  marks.MarkSaved();
  marks.Replace(3, 1, 2);  // a line break typed in line 3
  EXPECT_EQ(Bar(marks, 6), "-S-MM-");
  marks.Replace(0, 2, 0);  // two lines deleted
  EXPECT_EQ(Bar(marks, 4), "-MM-");
  marks.Replace(0, 1, 1);
  EXPECT_EQ(Bar(marks, 4), "MMM-");
  marks.Reset(4);
  EXPECT_EQ(Bar(marks, 4), "----");
  EXPECT_EQ(marks.At(-1), LineChange::Unchanged);
  EXPECT_EQ(marks.At(4), LineChange::Unchanged);
}

TEST(Bookmarks, ToggleAndFollowTheirLines) {
  Bookmarks marks;
  marks.Toggle(1, 5);
  marks.Toggle(2, 9);
  marks.Toggle(3, 2);
  EXPECT_EQ(marks.NumberOn(5), 1);
  marks.Replace(0, 0, 2);  // two lines inserted above
  EXPECT_EQ(marks.LineOf(1), 7);
  EXPECT_EQ(marks.LineOf(3), 4);
  marks.Replace(6, 3, 1);  // lines 6 to 8 became one line
  EXPECT_EQ(marks.LineOf(1), 6);
  EXPECT_EQ(marks.LineOf(2), 9);
  marks.Toggle(1, 6);
  EXPECT_EQ(marks.LineOf(1), std::nullopt);
  marks.Toggle(2, 4);  // moves to another line
  EXPECT_EQ(marks.LineOf(2), 4);
  EXPECT_EQ(marks.NumberOn(4), 2);
}

}  // namespace
}  // namespace tavuno
