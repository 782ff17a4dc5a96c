/*
 * Keeps a table of lexer states at line starts, so that an edit costs the lexing of a few lines
 * and not of the whole text. Reset sizes the table, Replace shifts its entries and marks lines
 * dirty, and Update lexes dirty lines from the top, handing the end state of one line on as the
 * start of the next. Replace must hear of edits in the order they happen, since its line numbers
 * refer to the text just before.
 */
#include "editor/model/highlight_states.h"

#include <algorithm>

namespace tavuno {

void HighlightStates::Reset(int line_count) {
  starts_.assign(static_cast<std::size_t>(line_count) + 1, PythonLexState::Code);
  dirty_first_ = 0;
  dirty_end_ = line_count;
}

PythonLexState HighlightStates::StartState(int line) const {
  if (line < 0 || line >= static_cast<int>(starts_.size())) return PythonLexState::Code;
  return starts_[static_cast<std::size_t>(line)];
}

void HighlightStates::Replace(int first, int removed, int inserted) {
  const auto at = [&](int i) { return starts_.begin() + i; };
  // The entry of the line after the edit keeps its old value: lexing stops
  // once the new lines end in that state again.
  if (inserted == 0) {
    starts_.erase(at(first), at(first + removed));
  } else if (removed == 0) {
    starts_.insert(at(first + 1), static_cast<std::size_t>(inserted),
                   starts_[static_cast<std::size_t>(first)]);
  } else {
    starts_.erase(at(first + 1), at(first + removed));
    starts_.insert(at(first + 1), static_cast<std::size_t>(inserted - 1), PythonLexState::Code);
  }
  const auto shifted = [&](int line) {
    if (line >= first + removed) return line + inserted - removed;
    return std::min(line, first + inserted);
  };
  int old_first = shifted(dirty_first_);
  int old_end = shifted(dirty_end_);
  bool had_dirty = dirty_first_ < dirty_end_;
  if (inserted > 0) {
    dirty_first_ = first;
    dirty_end_ = first + inserted;
  } else if (first > 0) {
    // The line before the gap decides what the line after it starts in.
    dirty_first_ = first - 1;
    dirty_end_ = first;
  } else {
    starts_[0] = PythonLexState::Code;
    dirty_first_ = 0;
    dirty_end_ = std::min(1, LineCount());
  }
  if (had_dirty) MarkDirty(old_first, old_end);
}

void HighlightStates::MarkDirty(int first, int end) {
  dirty_first_ = std::min(dirty_first_, first);
  dirty_end_ = std::max(dirty_end_, end);
}

LineRange HighlightStates::Update(const LineSource& line_at, int max_lines) {
  LineRange changed{LineCount(), 0};
  const int count = LineCount();
  dirty_end_ = std::min(dirty_end_, count);
  for (int lexed = 0; dirty_first_ < dirty_end_ && lexed < max_lines; ++lexed) {
    const int line = dirty_first_;
    const auto next = static_cast<std::size_t>(line) + 1;
    PythonLexState end = LexPythonLine(line_at(line), starts_[next - 1], nullptr);
    dirty_first_ = line + 1;
    // An equal end state does not widen the dirty range, but lines already in it are still lexed.
    if (end == starts_[next]) continue;
    starts_[next] = end;
    // The entry after the last line has no line to lex or draw.
    if (line + 1 < count) {
      changed.first = std::min(changed.first, line + 1);
      changed.end = std::max(changed.end, line + 2);
      dirty_end_ = std::max(dirty_end_, line + 2);
    }
  }
  if (changed.Empty()) return {};
  return changed;
}

}  // namespace tavuno
