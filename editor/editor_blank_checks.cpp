/*
 * Keeps verdicts on filled-in lines in step with the editor. Start pairs the lines with the
 * reference; each edit then goes to check_ and restarts a one-shot timer, and lines are judged
 * when it fires, when the caret leaves a line or after an undo or redo. Changed verdicts go
 * through Changed, which redraws and reports the count. Undoing the blank step stops the check but
 * keeps pairs_, reference_ and blank_step_ for StepRedone.
 */
#include "editor/editor_blank_checks.h"

#include "base/callback_guard.h"

namespace tavuno {
namespace {

// How long the pupil pauses before the lines typed in are judged.
constexpr guint kPauseMs = 800;

}  // namespace

EditorBlankChecks::EditorBlankChecks(const TextLines& lines, std::function<void()> redraw)
    : lines_(lines), redraw_(std::move(redraw)) {}

// The timer holds a bare pointer to this object, so it must not outlive it.
EditorBlankChecks::~EditorBlankChecks() { StopPause(); }

void EditorBlankChecks::Start(const std::vector<std::string>& reference, std::uint64_t blank_step) {
  const std::vector<BlankedLine> pairs = PairBlankedLines(lines_.Lines(), reference);
  // Only the paired reference lines are kept.
  pairs_.clear();
  reference_.clear();
  for (const BlankedLine& pair : pairs) {
    pairs_.push_back({pair.line, static_cast<int>(reference_.size())});
    reference_.push_back(reference[static_cast<std::size_t>(pair.reference)]);
  }
  blank_step_ = blank_step;
  undone_ = false;
  Begin();
}

void EditorBlankChecks::Begin() {
  check_.Start(lines_.Count(), pairs_, reference_);
  StopPause();
  reported_.reset();
  if (!check_.Active()) {
    End();
    return;
  }
  JudgeAll();
  ReportCount();
}

void EditorBlankChecks::End() {
  undone_ = false;
  blank_step_ = 0;
  Finish();
}

void EditorBlankChecks::Finish() {
  StopPause();
  const bool was_active = check_.Active() || reported_;
  check_.Stop();
  reported_.reset();
  // TextReplaced calls End whether or not a check runs, so ending an idle one must stay silent.
  if (!was_active) return;
  redraw_();
  if (on_ended) on_ended();
}

void EditorBlankChecks::LinesEdited(const LineEdit& edit) {
  if (!check_.Active()) return;
  const bool changed = check_.Replace(edit.first, edit.removed, edit.inserted);
  StartPause();
  if (changed) Changed();
}

void EditorBlankChecks::StartPause() {
  StopPause();
  // The wait counts from the last edit: edits at 0, 500 and 900 ms are judged at 1700 ms.
  pause_ = g_timeout_add(kPauseMs, &EditorBlankChecks::PauseEnded, this);
}

void EditorBlankChecks::SetAside() {
  // Must be read before StopPause, which zeroes pause_.
  pause_set_aside_ = pause_ != 0;
  StopPause();
}

void EditorBlankChecks::PutBack() {
  if (pause_set_aside_ && check_.Active()) StartPause();
  pause_set_aside_ = false;
}

void EditorBlankChecks::CaretLeftLine(int from) {
  if (check_.Judge(from, lines_.Get(from))) Changed();
}

void EditorBlankChecks::StepUndone(std::uint64_t step) {
  // Step 0 stands for no blank step and is also the resting value of blank_step_, so it must not
  // match.
  if (step != 0 && step == blank_step_ && check_.Active()) {
    undone_ = true;
    Finish();
    return;
  }
  JudgeAll();
}

void EditorBlankChecks::StepRedone(std::uint64_t step) {
  if (undone_ && step == blank_step_) {
    undone_ = false;
    Begin();
    return;
  }
  JudgeAll();
}

void EditorBlankChecks::JudgeAll() {
  StopPause();
  if (check_.JudgeAll(lines_.Lines())) Changed();
}

void EditorBlankChecks::Changed() {
  redraw_();
  ReportCount();
}

void EditorBlankChecks::ReportCount() {
  if (!check_.Active()) return;
  const std::pair<int, int> count{check_.Right(), check_.Checked()};
  if (reported_ == count) return;
  reported_ = count;
  if (on_count) on_count(count.first, count.second);
}

std::string EditorBlankChecks::HintOn(int line) const {
  switch (check_.VerdictOn(line)) {
    case BlankVerdict::Right:
      return "这一行填对了";
    case BlankVerdict::Wrong:
      return "这一行和参考答案还不一样";
    case BlankVerdict::Open:
      break;
  }
  return {};
}

gboolean EditorBlankChecks::PauseEnded(gpointer self) {
  auto* checks = static_cast<EditorBlankChecks*>(self);
  // Cleared first, or StopPause inside JudgeAll would remove the source that is running; the
  // return value ends it.
  checks->pause_ = 0;
  RunGuarded("blank check pause", [checks] { checks->JudgeAll(); });
  return G_SOURCE_REMOVE;
}

void EditorBlankChecks::StopPause() {
  if (pause_) g_source_remove(pause_);
  pause_ = 0;
}

}  // namespace tavuno
