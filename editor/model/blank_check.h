#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/blank_mark.h"

namespace tavuno {

inline bool HoldsBlank(std::string_view line) { return line.find(kBlankMark) != line.npos; }

// A line of the working copy that holds blanks, and the reference line it
// was made from.
struct BlankedLine {
  int line = 0;
  int reference = 0;
  friend bool operator==(const BlankedLine&, const BlankedLine&) = default;
};

// Pairs every line that holds a blank with its reference line. A blank
// stands for one character, so the reference line that fits the pattern
// nearest to where the lines so far put it wins; a line that fits none (the
// pupil had typed into it before a later blank click) keeps that place.
std::vector<BlankedLine> PairBlankedLines(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& reference);

enum class BlankVerdict { Open, Right, Wrong };

// The checked lines of a blank exercise, followed through the pupil's edits.
// A line keeps its pairing while it is edited in place; a removed line's
// pairing waits, and comes back when the same line is put back (by undo or a
// paste), so that undo and redo restore marks and count.
class BlankCheck {
 public:
  // `line_count` is the working copy's; `pairs` come from PairBlankedLines.
  void Start(int line_count, const std::vector<BlankedLine>& pairs,
             const std::vector<std::string>& reference);
  void Stop();
  bool Active() const { return !pairs_.empty(); }

  // The lines `removed` from `first` were replaced by `inserted`. Changed
  // lines lose their verdict until judged again. True when a mark moved or
  // went.
  bool Replace(int first, const std::vector<std::string>& removed,
               const std::vector<std::string>& inserted);

  // Judges a line from its text now: open while it holds a blank; true when
  // the verdict changed.
  bool Judge(int line, std::string_view text);
  // Judges every checked line from `lines`; true when a verdict changed.
  bool JudgeAll(const std::vector<std::string>& lines);
  bool IsChecked(int line) const { return PairOn(line) >= 0; }
  BlankVerdict VerdictOn(int line) const;

  int Checked() const { return static_cast<int>(pairs_.size()); }
  // The lines of the working copy that the pairing follows.
  int LineCount() const { return static_cast<int>(pair_of_line_.size()); }
  int Right() const;

 private:
  struct Pair {
    std::string reference;
    BlankVerdict verdict = BlankVerdict::Open;
    // -1 while the line is removed.
    int line = -1;
  };
  int PairOn(int line) const;
  bool PutBack(int line, const std::string& text);

  std::vector<Pair> pairs_;
  // For each line of the working copy, its pair or -1.
  std::vector<int> pair_of_line_;
  // Removed checked lines by their last text.
  std::unordered_multimap<std::string, int> removed_;
};

}  // namespace tavuno
