/*
 * Drives the undo history against a plain vector of lines and checks text and caret after each
 * undo and redo. Editor changes its lines first and then records the step; going back it applies
 * the step's edits reversed, going forward it applies them as they stand. The last test covers
 * indenting whole blocks.
 */
#include "editor/model/edit_history.h"

#include <gtest/gtest.h>

#include "editor/model/block_indent.h"

namespace tavuno {
namespace {

using Lines = std::vector<std::string>;

// A small editor: lines plus history, as the component drives them.
struct Editor {
  Lines lines;
  EditHistory history;

  void Do(EditKind kind, LineEdit edit, CaretPlace before, CaretPlace after) {
    ApplyLineEdit(lines, edit);
    history.Record({kind, {std::move(edit)}, before, after});
  }
  void Type(int line, int column, char c) {
    std::string changed = lines[static_cast<std::size_t>(line)];
    changed.insert(static_cast<std::size_t>(column), 1, c);
    Do(EditKind::Typing, {line, {lines[static_cast<std::size_t>(line)]}, {changed}}, {line, column},
       {line, column + 1});
  }
  void SetText(Lines text) {
    Lines old = std::move(lines);
    lines = std::move(text);
    // Only the old lines are recorded; the new text is not in the step. Undo gets the current
    // lines passed in, Redo does not.
    history.Record({EditKind::WholeText, {{0, std::move(old), {}}}, {0, 0}, {0, 0}});
  }
  std::optional<CaretPlace> Undo() {
    auto step = history.Undo(lines);
    if (!step) return std::nullopt;
    for (const LineEdit& edit : ReverseEdits(*step)) ApplyLineEdit(lines, edit);
    return step->before;
  }
  std::optional<CaretPlace> Redo() {
    auto step = history.Redo();
    if (!step) return std::nullopt;
    for (const LineEdit& edit : step->edits) ApplyLineEdit(lines, edit);
    return step->after;
  }
};

TEST(EditHistory, TypingRunsUndoAsOneStepAndRedoBack) {
  Editor editor;
  editor.lines = {"x = ", "\xff odd"};
  editor.Type(0, 4, '4');
  editor.Type(0, 5, '2');
  editor.Type(0, 6, '!');
  EXPECT_EQ(editor.lines[0], "x = 42!");
  // Each character starts where the one before ended (4 to 5, 5 to 6, 6 to 7), so the run gives
  // back its first before and, on redo, its last after.
  EXPECT_EQ(editor.Undo(), (CaretPlace{0, 4}));
  EXPECT_EQ(editor.lines, (Lines{"x = ", "\xff odd"}));
  EXPECT_FALSE(editor.history.CanUndo());
  EXPECT_EQ(editor.Redo(), (CaretPlace{0, 7}));
  EXPECT_EQ(editor.lines, (Lines{"x = 42!", "\xff odd"}));
  EXPECT_FALSE(editor.Redo());
}

TEST(EditHistory, ACaretMovedElsewhereOrAnUndoStartsANewRun) {
  Editor editor;
  editor.lines = {"ab"};
  editor.Type(0, 0, 'x');
  editor.Type(0, 3, 'y');  // not where the last one ended
  editor.Undo();
  EXPECT_EQ(editor.lines[0], "xab");
  // Column 1 is just where 'x' ended, yet the undo in between keeps 'z' out of that run: the next
  // undo takes 'z' and 'w' and leaves 'x'.
  editor.Type(0, 1, 'z');
  editor.Type(0, 2, 'w');
  editor.Undo();
  EXPECT_EQ(editor.lines[0], "xab");
  editor.Undo();
  EXPECT_EQ(editor.lines[0], "ab");
  // A new edit drops what could be redone.
  editor.Type(0, 0, 'q');
  EXPECT_FALSE(editor.history.CanRedo());
}

TEST(EditHistory, ASetTextIsOneStepAndKeepsTheOldBytes) {
  Editor editor;
  editor.lines = {"\xb4\xf2 old", "two"};
  editor.Type(1, 3, '!');
  editor.SetText({"new"});
  editor.Type(0, 3, '?');
  editor.Undo();
  EXPECT_EQ(editor.lines, (Lines{"new"}));
  editor.Undo();
  EXPECT_EQ(editor.lines, (Lines{"\xb4\xf2 old", "two!"}));
  editor.Redo();
  EXPECT_EQ(editor.lines, (Lines{"new"}));
  editor.SetText({});
  EXPECT_TRUE(editor.lines.empty());
  editor.Undo();
  EXPECT_EQ(editor.lines, (Lines{"new"}));
}

TEST(EditHistory, LineEditsInsertRemoveAndReplaceInOrder) {
  Lines lines = {"a", "b", "c"};
  // Each line number counts in the text the earlier edits left: a B1 B2 c, then B1 B2 c, then "d"
  // goes in at 3. Undoing therefore has to start with the last edit.
  EditStep step{
      EditKind::Other, {{1, {"b"}, {"B1", "B2"}}, {0, {"a"}, {}}, {3, {}, {"d"}}}, {}, {}};
  for (const LineEdit& edit : step.edits) ApplyLineEdit(lines, edit);
  EXPECT_EQ(lines, (Lines{"B1", "B2", "c", "d"}));
  for (const LineEdit& edit : ReverseEdits(step)) ApplyLineEdit(lines, edit);
  EXPECT_EQ(lines, (Lines{"a", "b", "c"}));
}

TEST(BlockIndent, MovesLinesByWholeStepsAndKeepsTheirBytes) {
  const Lines lines = {"if x:", "", "  y = '\xb4\xf2'", "\tz", "      deep"};
  EXPECT_EQ(IndentLines(lines, kBlockIndentWidth),
            (Lines{"    if x:", "", "      y = '\xb4\xf2'", "    \tz", "          deep"}));
  // Unindenting takes what is there, up to one step: two spaces before y, one tab before z, four
  // of the six spaces before deep.
  EXPECT_EQ(UnindentLines(lines, kBlockIndentWidth),
            (Lines{"if x:", "", "y = '\xb4\xf2'", "z", "  deep"}));
  EXPECT_EQ(UnindentLines(IndentLines(lines, 4), 4), lines);
}

}  // namespace
}  // namespace tavuno
