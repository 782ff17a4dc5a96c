#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavuno {

enum class LineChange : std::uint8_t { Unchanged, Modified, Saved };

// The check mark in the marks column; a syntax error wins over a blank's.
enum class LineCheck : std::uint8_t { NoMark, Right, Wrong, SyntaxError };

// What the change bar shows: lines changed since the text was loaded or set,
// and which of those were saved since.
class ChangeMarks {
 public:
  // A fresh text: nothing changed.
  void Reset(int line_count) {
    marks_.assign(static_cast<std::size_t>(line_count), LineChange::Unchanged);
  }
  // `removed` lines from `first` became `inserted` changed lines.
  void Replace(int first, int removed, int inserted);
  void MarkSaved();
  LineChange At(int line) const;
  int LineCount() const { return static_cast<int>(marks_.size()); }

 private:
  std::vector<LineChange> marks_;
};

// Bookmarks 0 to 9, each on a line; they move with the lines around them.
class Bookmarks {
 public:
  static constexpr int kCount = 10;
  // Sets bookmark `number` on `line`, or clears it when it is there already.
  void Toggle(int number, int line);
  std::optional<int> LineOf(int number) const;
  // The lowest bookmark on `line`.
  std::optional<int> NumberOn(int line) const;
  // A bookmark on a removed line goes to the first line of what replaced it.
  void Replace(int first, int removed, int inserted);
  void Clear() { lines_.fill(std::nullopt); }

 private:
  std::array<std::optional<int>, kCount> lines_{};
};

}  // namespace tavuno
