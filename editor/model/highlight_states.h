#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/model/python_lexer.h"

namespace tavuno {

// Gives the bytes of line `index`.
using LineSource = std::function<std::string(int index)>;
// Gives the lexer state that line `line` starts in.
using StartStateSource = std::function<PythonLexState(int line)>;

// Lines whose start state changed, first .. end - 1.
struct LineRange {
  int first = 0;
  int end = 0;
  bool Empty() const { return end <= first; }
};

// The lexer state at the start of every line, kept up to date across edits
// without lexing the whole text again: an edit only marks its lines dirty,
// and `Update` lexes from the first dirty line until a line ends in the state
// that the next line is known to start in.
class HighlightStates {
 public:
  // Every line unknown, as after loading a text.
  void Reset(int line_count);
  // `removed` lines from `first` were replaced by `inserted` new ones.
  void Replace(int first, int removed, int inserted);
  // Lexes at most `max_lines` dirty lines; returns the lines whose start
  // state changed, so their colours must be drawn anew.
  LineRange Update(const LineSource& line_at, int max_lines);

  int LineCount() const { return static_cast<int>(starts_.size()) - 1; }
  PythonLexState StartState(int line) const;
  // True when the start states of lines 0 .. line are final.
  bool KnownUpTo(int line) const { return line < dirty_first_ || dirty_first_ >= dirty_end_; }
  bool Settled() const { return dirty_first_ >= dirty_end_; }

 private:
  void MarkDirty(int first, int end);

  // starts_[i] is the state line i begins in; the last entry is the state
  // after the last line. Entries of dirty lines' successors may be stale.
  std::vector<PythonLexState> starts_{PythonLexState::Code};
  // Lines that must be lexed again: dirty_first_ .. dirty_end_ - 1.
  int dirty_first_ = 0;
  int dirty_end_ = 0;
};

}  // namespace tavuno
