/*
 * Pairs the blanked lines of a working copy with their reference lines, then follows these pairs
 * through edits and judges each line's text against its reference. PairBlankedLines gives the
 * pairs that Start stores; after that pairs_ holds one entry for each, and pair_of_line_ leads
 * from a line to its entry. The two must agree, so Replace has to be told of every edit, in order,
 * before Judge or JudgeAll sees the new text. Entries of removed lines stay in pairs_ and wait in
 * removed_ under their text.
 */
#include "editor/model/blank_check.h"

#include <algorithm>
#include <cstdlib>

namespace tavuno {
namespace {

// The byte length of the UTF-8 character that starts with `lead`.
std::size_t CharLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// True when `reference` is `blanked` with each blank mark in place of one
// character.
bool Fits(std::string_view blanked, std::string_view reference) {
  std::size_t b = 0;
  std::size_t r = 0;
  while (b < blanked.size() && r < reference.size()) {
    // Cut to what is left, so a character broken off at the end of the reference is not read past
    // it.
    const std::size_t length =
        std::min(CharLength(static_cast<unsigned char>(reference[r])), reference.size() - r);
    if (blanked.substr(b, kBlankMark.size()) == kBlankMark) {
      b += kBlankMark.size();
    } else if (blanked.substr(b, length) == reference.substr(r, length)) {
      b += length;
    } else {
      return false;
    }
    r += length;
  }
  // Both must be used up, or a line would fit any longer reference that begins the same way.
  return b == blanked.size() && r == reference.size();
}

// How far from where the lines so far put it a blanked line's reference is
// sought: far more than a pupil adds or removes, and it keeps a large text
// whose lines fit nowhere from searching all of the reference for each.
constexpr int kPairingReach = 500;

}  // namespace

std::vector<BlankedLine> PairBlankedLines(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& reference) {
  std::vector<BlankedLine> pairs;
  const int reference_count = static_cast<int>(reference.size());
  // Where the reference stands against the working copy, from the last fit.
  int shift = 0;
  for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
    const std::string& text = lines[static_cast<std::size_t>(line)];
    if (!HoldsBlank(text)) continue;
    const int expected = line + shift;
    int found = -1;
    const int reach = std::min(reference_count + std::abs(expected), kPairingReach);
    for (int distance = 0; found < 0 && distance <= reach; ++distance) {
      for (int candidate : {expected - distance, expected + distance}) {
        if (candidate >= 0 && candidate < reference_count &&
            Fits(text, reference[static_cast<std::size_t>(candidate)])) {
          found = candidate;
          break;
        }
      }
    }
    if (found >= 0) {
      shift = found - line;
    } else if (expected >= 0 && expected < reference_count) {
      found = expected;
    } else {
      continue;
    }
    pairs.push_back({line, found});
  }
  return pairs;
}

void BlankCheck::Start(int line_count, const std::vector<BlankedLine>& pairs,
                       const std::vector<std::string>& reference) {
  Stop();
  pair_of_line_.assign(static_cast<std::size_t>(line_count), -1);
  for (const BlankedLine& pair : pairs) {
    // The size before the push is the index that the new pair gets.
    pair_of_line_.at(static_cast<std::size_t>(pair.line)) = static_cast<int>(pairs_.size());
    pairs_.push_back(
        {reference.at(static_cast<std::size_t>(pair.reference)), BlankVerdict::Open, pair.line});
  }
}

void BlankCheck::Stop() {
  pairs_.clear();
  pair_of_line_.clear();
  removed_.clear();
}

int BlankCheck::PairOn(int line) const {
  if (line < 0 || line >= static_cast<int>(pair_of_line_.size())) return -1;
  return pair_of_line_[static_cast<std::size_t>(line)];
}

bool BlankCheck::Replace(int first, const std::vector<std::string>& removed,
                         const std::vector<std::string>& inserted) {
  if (!Active()) return false;
  bool changed = false;
  const int removed_count = static_cast<int>(removed.size());
  const int inserted_count = static_cast<int>(inserted.size());
  // Lines replaced one for one keep their pairs; the rest of the removed
  // lines wait to be put back, and every later line moves.
  const int kept = std::min(removed_count, inserted_count);
  auto begin = pair_of_line_.begin() + first;
  for (int i = kept; i < removed_count; ++i) {
    const int index = begin[i];
    if (index < 0) continue;
    Pair& pair = pairs_[static_cast<std::size_t>(index)];
    pair.line = -1;
    pair.verdict = BlankVerdict::Open;
    changed = true;
    removed_.emplace(removed[static_cast<std::size_t>(i)], index);
  }
  pair_of_line_.erase(begin + kept, begin + removed_count);
  // The erase can make `begin` invalid, so the position is taken afresh.
  pair_of_line_.insert(pair_of_line_.begin() + first + kept,
                       static_cast<std::size_t>(inserted_count - kept), -1);
  if (inserted_count != removed_count) {
    for (Pair& pair : pairs_) {
      // Removed pairs hold -1 and so are passed over along with the lines before the edit.
      if (pair.line < first + removed_count) continue;
      pair.line += inserted_count - removed_count;
      changed = true;
    }
  }
  // Comes after the move above, since a pair put back already has its new line number and must not
  // be shifted again.
  for (int i = 0; i < inserted_count; ++i) {
    const int line = first + i;
    const int index = pair_of_line_[static_cast<std::size_t>(line)];
    if (index >= 0) {
      BlankVerdict& verdict = pairs_[static_cast<std::size_t>(index)].verdict;
      changed |= verdict != BlankVerdict::Open;
      verdict = BlankVerdict::Open;
    } else if (!removed_.empty()) {
      changed |= PutBack(line, inserted[static_cast<std::size_t>(i)]);
    }
  }
  return changed;
}

bool BlankCheck::PutBack(int line, const std::string& text) {
  // Equal texts can wait more than once; one entry is taken and erased by iterator, so the others
  // still wait. The pair comes back Open, to be judged again.
  auto found = removed_.find(text);
  if (found == removed_.end()) return false;
  const int pair = found->second;
  removed_.erase(found);
  pairs_[static_cast<std::size_t>(pair)].line = line;
  pair_of_line_[static_cast<std::size_t>(line)] = pair;
  return true;
}

bool BlankCheck::Judge(int line, std::string_view text) {
  const int index = PairOn(line);
  if (index < 0) return false;
  Pair& pair = pairs_[static_cast<std::size_t>(index)];
  const BlankVerdict verdict = HoldsBlank(text)         ? BlankVerdict::Open
                               : text == pair.reference ? BlankVerdict::Right
                                                        : BlankVerdict::Wrong;
  if (verdict == pair.verdict) return false;
  pair.verdict = verdict;
  return true;
}

bool BlankCheck::JudgeAll(const std::vector<std::string>& lines) {
  bool changed = false;
  for (const Pair& pair : pairs_) {
    // Judge changes verdicts but never the number of pairs, so the loop stays valid.
    if (pair.line >= 0) changed |= Judge(pair.line, lines.at(static_cast<std::size_t>(pair.line)));
  }
  return changed;
}

BlankVerdict BlankCheck::VerdictOn(int line) const {
  const int index = PairOn(line);
  return index < 0 ? BlankVerdict::Open : pairs_[static_cast<std::size_t>(index)].verdict;
}

int BlankCheck::Right() const {
  // Removed pairs are Open, so they do not count here, though Checked still includes them.
  return static_cast<int>(std::count_if(pairs_.begin(), pairs_.end(), [](const Pair& pair) {
    return pair.verdict == BlankVerdict::Right;
  }));
}

}  // namespace tavuno
