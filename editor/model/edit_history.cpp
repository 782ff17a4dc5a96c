/*
 * Keeps finished steps on two stacks and moves them between the two, without touching the text
 * itself. Record pushes a step or merges it into the last one; Undo and Redo hand back a copy,
 * which the caller applies through ReverseEdits or as it stands.
 */
#include "editor/model/edit_history.h"

#include <algorithm>

namespace tavuno {

void ApplyLineEdit(std::vector<std::string>& lines, const LineEdit& edit) {
  auto begin = lines.begin() + edit.first;
  lines.erase(begin, begin + static_cast<long>(edit.removed.size()));
  // The erase invalidated `begin`, so the position is taken afresh.
  lines.insert(lines.begin() + edit.first, edit.inserted.begin(), edit.inserted.end());
}

std::vector<LineEdit> ReverseEdits(const EditStep& step) {
  std::vector<LineEdit> reversed;
  reversed.reserve(step.edits.size());
  // Later edits count lines in the text that earlier ones left, so the last is reversed first.
  for (auto edit = step.edits.rbegin(); edit != step.edits.rend(); ++edit) {
    reversed.push_back({edit->first, edit->inserted, edit->removed});
  }
  return reversed;
}

bool EditHistory::ContinuesRun(const EditStep& step) const {
  if (!run_open_ || done_.empty() || step.kind == EditKind::Other) return false;
  const EditStep& last = done_.back();
  if (last.kind != step.kind || last.edits.size() != 1 || step.edits.size() != 1) return false;
  const LineEdit& previous = last.edits[0];
  const LineEdit& next = step.edits[0];
  // Typing b right after a on one line merges; a line break, which inserts two lines, starts a new
  // step.
  return previous.first == next.first && previous.inserted.size() == 1 &&
         next.removed.size() == 1 && next.inserted.size() == 1 && last.after == step.before;
}

void EditHistory::Record(EditStep step) {
  undone_.clear();
  if (ContinuesRun(step)) {
    EditStep& last = done_.back();
    // `removed` and `before` stay those of the run's first step, so one undo takes back the whole
    // run.
    last.edits[0].inserted = std::move(step.edits[0].inserted);
    last.after = step.after;
    Changed();
    return;
  }
  step.id = next_id_++;
  done_.push_back(std::move(step));
  if (done_.size() > kMaxSteps) done_.pop_front();
  run_open_ = true;
  Changed();
}

std::optional<EditStep> EditHistory::Undo(const std::vector<std::string>& current) {
  if (done_.empty()) return std::nullopt;
  EditStep step = std::move(done_.back());
  done_.pop_back();
  // Filled in before the step is copied: Redo needs the new text, and the reversed edit needs its
  // line count to erase it.
  if (step.kind == EditKind::WholeText) step.edits.at(0).inserted = current;
  undone_.push_back(step);
  run_open_ = false;
  Changed();
  return step;
}

std::optional<EditStep> EditHistory::Redo() {
  if (undone_.empty()) return std::nullopt;
  EditStep step = std::move(undone_.back());
  undone_.pop_back();
  done_.push_back(step);
  run_open_ = false;
  Changed();
  return step;
}

void EditHistory::Clear() {
  done_.clear();
  undone_.clear();
  run_open_ = false;
  Changed();
}

}  // namespace tavuno
