#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavuno {

// `removed` lines from `first` were replaced by `inserted`. Lines are the
// editor's bytes, so undoing gives back exactly what was there.
struct LineEdit {
  int first = 0;
  std::vector<std::string> removed;
  std::vector<std::string> inserted;
};

// The caret as the view counts: line and character within it.
struct CaretPlace {
  int line = 0;
  int column = 0;
  friend bool operator==(const CaretPlace&, const CaretPlace&) = default;
};

// Typing and erasing single characters run together into one step while the
// caret goes on where the last one left it.
enum class EditKind { Typing, Erasing, Other, WholeText };

// What one undo takes back. A WholeText step replaces every line; its new
// lines are taken from the text when it is undone, since until then they are
// the text itself, so a large new text is not copied.
struct EditStep {
  EditKind kind = EditKind::Other;
  std::vector<LineEdit> edits;
  CaretPlace before;
  CaretPlace after;
  // Given by the history; a step that continues a run keeps the run's id.
  std::uint64_t id = 0;
};

// Replays `edit` on `lines`.
void ApplyLineEdit(std::vector<std::string>& lines, const LineEdit& edit);

// The edits that take `step` back, in the order to apply them.
std::vector<LineEdit> ReverseEdits(const EditStep& step);

class EditHistory {
 public:
  // Takes a finished step; clears what could be redone.
  void Record(EditStep step);
  // The step to take back (apply ReverseEdits); it becomes redoable.
  // `current` is the text as it stands before the undo.
  std::optional<EditStep> Undo(const std::vector<std::string>& current);
  // The step to do again (apply its edits); it becomes undoable.
  std::optional<EditStep> Redo();
  // The next step starts a run of its own.
  void BreakRun() { run_open_ = false; }
  void Clear();
  bool CanUndo() const { return !done_.empty(); }
  bool CanRedo() const { return !undone_.empty(); }
  // The step an undo would take back, if any.
  const EditStep* LastStep() const { return done_.empty() ? nullptr : &done_.back(); }

  // After every change of the history, whether or not CanUndo or CanRedo
  // changed with it.
  std::function<void()> on_change;

 private:
  bool ContinuesRun(const EditStep& step) const;
  void Changed() const {
    if (on_change) on_change();
  }

  static constexpr std::size_t kMaxSteps = 1000;
  std::deque<EditStep> done_;
  std::vector<EditStep> undone_;
  // False after an undo or redo, so typing then starts a new step.
  bool run_open_ = false;
  std::uint64_t next_id_ = 1;
};

}  // namespace tavuno
