/*
 * Keeps change marks and bookmarks on their lines while the text is edited. Both Replace methods
 * need the numbers of every line edit, in the order the edits happen, or the marks drift from
 * their lines.
 */
#include "editor/model/line_marks.h"

#include <algorithm>

namespace tavuno {

void ChangeMarks::Replace(int first, int removed, int inserted) {
  auto begin = marks_.begin() + first;
  marks_.erase(begin, begin + removed);
  marks_.insert(marks_.begin() + first, static_cast<std::size_t>(inserted), LineChange::Modified);
}

void ChangeMarks::MarkSaved() {
  for (LineChange& mark : marks_) {
    // A later edit turns Saved back into Modified through Replace.
    if (mark == LineChange::Modified) mark = LineChange::Saved;
  }
}

LineChange ChangeMarks::At(int line) const {
  if (line < 0 || line >= static_cast<int>(marks_.size())) return LineChange::Unchanged;
  return marks_[static_cast<std::size_t>(line)];
}

void Bookmarks::Toggle(int number, int line) {
  // at() throws for a number outside 0 to 9.
  auto& mark = lines_.at(static_cast<std::size_t>(number));
  mark = mark == line ? std::nullopt : std::optional<int>(line);
}

std::optional<int> Bookmarks::LineOf(int number) const {
  return lines_.at(static_cast<std::size_t>(number));
}

std::optional<int> Bookmarks::NumberOn(int line) const {
  for (int number = 0; number < kCount; ++number) {
    if (lines_[static_cast<std::size_t>(number)] == line) return number;
  }
  return std::nullopt;
}

void Bookmarks::Replace(int first, int removed, int inserted) {
  for (auto& mark : lines_) {
    if (!mark || *mark < first) continue;
    if (*mark >= first + removed) {
      *mark += inserted - removed;
    } else if (*mark >= first + inserted) {
      mark = first + std::max(inserted - 1, 0);
    }
  }
}

}  // namespace tavuno
