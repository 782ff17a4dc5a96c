/*
 * Checks lexer start states that are kept up to date piece by piece against a plain lexing of the
 * whole text. Reset takes the line count, Replace reports each change of lines, and Update then
 * lexes a limited number of lines and returns the range whose start states moved. Until Settled
 * holds, later states may still be out of date.
 */
#include "editor/model/highlight_states.h"

#include <gtest/gtest.h>

#include <random>

#include "editor/model/edit_history.h"

namespace tavuno {
namespace {

std::vector<PythonLexState> FullPass(const std::vector<std::string>& lines) {
  std::vector<PythonLexState> starts{PythonLexState::Code};
  for (const std::string& line : lines)
    starts.push_back(LexPythonLine(line, starts.back(), nullptr));
  // The last entry is the state after the final line, which starts no line; for an empty text this
  // leaves nothing.
  starts.pop_back();
  return starts;
}

std::vector<PythonLexState> Starts(const HighlightStates& states) {
  std::vector<PythonLexState> starts;
  for (int i = 0; i < states.LineCount(); ++i) starts.push_back(states.StartState(i));
  return starts;
}

LineSource SourceOf(const std::vector<std::string>& lines) {
  // The lines are captured by reference, so the vector must outlive the source.
  return [&lines](int i) { return lines[static_cast<std::size_t>(i)]; };
}

TEST(HighlightStates, SettlesRightAfterAnEditThatChangesNoState) {
  std::vector<std::string> lines(1000, "x = 1");
  HighlightStates states;
  states.Reset(1000);
  states.Update(SourceOf(lines), 1 << 30);
  ASSERT_TRUE(states.Settled());
  lines[500] = "x = 2";
  states.Replace(500, 1, 1);
  EXPECT_TRUE(states.Update(SourceOf(lines), 2).Empty());
  EXPECT_TRUE(states.Settled());
}

TEST(HighlightStates, AnOpenedTripleQuoteReachesTheRestAndClosingItTakesItBack) {
  std::vector<std::string> lines = {"a = 1", "b = 2", "c = 3", "d = 4"};
  HighlightStates states;
  states.Reset(4);
  states.Update(SourceOf(lines), 100);
  lines[1] = "b = '''2";
  states.Replace(1, 1, 1);
  LineRange changed = states.Update(SourceOf(lines), 100);
  EXPECT_EQ(changed.first, 2);
  EXPECT_EQ(changed.end, 4);
  EXPECT_EQ(Starts(states), FullPass(lines));
  lines[2] = "c = 3'''";
  states.Replace(2, 1, 1);
  changed = states.Update(SourceOf(lines), 100);
  EXPECT_EQ(changed.first, 3);
  EXPECT_EQ(changed.end, 4);
  EXPECT_EQ(Starts(states), FullPass(lines));
}

// Random edits, partly applied, partly lexed in small slices as idle time
// would: the states always end as a full pass gives them, and every line
// whose start state moved was reported (or was itself edited).
TEST(HighlightStates, IncrementalUpdatesAgreeWithAFullPass) {
  const std::vector<std::string> pieces = {"x = 1", "'''",       "\"\"\"", "s = 'a\\",  "b'",
                                           "# '''", "r'''\\'''", "",       "f(\"\"\")", "if y:"};
  // The fixed seed makes a failing round repeat exactly.
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> lines;
    for (int i = pick(30); i > 0; --i) lines.push_back(pieces[static_cast<std::size_t>(pick(10))]);
    HighlightStates states;
    states.Reset(static_cast<int>(lines.size()));
    states.Update(SourceOf(lines), 1 << 30);
    std::vector<PythonLexState> shown = Starts(states);
    for (int edit = 0; edit < 20; ++edit) {
      const int count = static_cast<int>(lines.size());
      LineEdit change;
      change.first = pick(count + 1);
      // At most three lines go, and never more than stand from first on: with 5 lines and first 4,
      // none or one. The old text is not filled in, so only the size of removed means anything.
      change.removed.resize(static_cast<std::size_t>(pick(std::min(3, count - change.first) + 1)));
      for (int i = pick(4); i > 0; --i)
        change.inserted.push_back(pieces[static_cast<std::size_t>(pick(10))]);
      ApplyLineEdit(lines, change);
      const int removed = static_cast<int>(change.removed.size());
      const int inserted = static_cast<int>(change.inserted.size());
      states.Replace(change.first, removed, inserted);
      // What the view knew shifts with the lines; the edited ones are redrawn anyway.
      shown.erase(shown.begin() + change.first, shown.begin() + change.first + removed);
      shown.insert(shown.begin() + change.first, static_cast<std::size_t>(inserted),
                   PythonLexState::Code);
      // A pure deletion still reads one line again, the one that moved up to first, unless the
      // deletion reached the end of the text.
      for (int i = change.first;
           i < std::min(change.first + std::max(inserted, 1), static_cast<int>(lines.size()));
           ++i) {
        shown[static_cast<std::size_t>(i)] = states.StartState(i);
      }
      // Stopping at random lets the next edit arrive while earlier ones are still unsettled.
      while (!states.Settled() && pick(2) == 0) {
        LineRange changed = states.Update(SourceOf(lines), 1 + pick(3));
        for (int i = changed.first; i < changed.end; ++i)
          shown[static_cast<std::size_t>(i)] = states.StartState(i);
      }
    }
    LineRange changed = states.Update(SourceOf(lines), 1 << 30);
    for (int i = changed.first; i < changed.end; ++i)
      shown[static_cast<std::size_t>(i)] = states.StartState(i);
    ASSERT_TRUE(states.Settled());
    ASSERT_EQ(Starts(states), FullPass(lines)) << "round " << round;
    // shown learned of states beyond the edited lines only through the returned ranges, so a moved
    // state that Update failed to report shows up here even when the states themselves are right.
    ASSERT_EQ(shown, FullPass(lines)) << "round " << round;
  }
}

}  // namespace
}  // namespace tavuno
