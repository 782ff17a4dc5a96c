#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/text_lines.h"
#include "editor/editor_feature.h"
#include "editor/model/blank_check.h"
#include "editor/model/edit_history.h"

namespace tavuno {

// Ticks and crosses for the blanks the pupil fills in: a checked line is
// judged once it holds no blank and the pupil has paused or left it.
class EditorBlankChecks : public EditorFeature {
 public:
  EditorBlankChecks(const TextLines& lines, std::function<void()> redraw);
  ~EditorBlankChecks() override;
  EditorBlankChecks(const EditorBlankChecks&) = delete;
  EditorBlankChecks& operator=(const EditorBlankChecks&) = delete;

  // Checks the lines that hold blanks now against `reference`. `blank_step`
  // is the undo step that made the blanks (0 for none): undoing it ends the
  // checking, redoing it starts it again.
  void Start(const std::vector<std::string>& reference, std::uint64_t blank_step);
  void End();
  bool Active() const { return check_.Active(); }

  // A new whole text is no longer the fill-in work that was checked.
  void TextReplaced() override { End(); }
  // Follows an edit of the lines; the verdicts wait for the pupil's pause.
  void LinesEdited(const LineEdit& edit) override;
  void CaretLeftLine(int from) override;
  // After an undo or redo of `step`, marks and count at once.
  void StepUndone(std::uint64_t step) override;
  void StepRedone(std::uint64_t step) override;
  // A pause that was running when the lines went aside runs again in full
  // once they are back.
  void SetAside() override;
  void PutBack() override;
  // Only checking keeps anything per line.
  std::vector<int> LinesKept() const override {
    if (!check_.Active()) return {};
    return {check_.LineCount()};
  }

  BlankVerdict VerdictOn(int line) const { return check_.VerdictOn(line); }
  // What the line's tick or cross means, for the pointer resting on it;
  // never the reference line itself. Empty for an open line.
  std::string HintOn(int line) const;
  int Right() const { return check_.Right(); }
  int Checked() const { return check_.Checked(); }

  std::function<void(int right, int checked)> on_count;
  std::function<void()> on_ended;

 private:
  static gboolean PauseEnded(gpointer self);
  void Begin();
  // Ends the checking, keeping what a redo of the blank step needs.
  void Finish();
  void JudgeAll();
  void Changed();
  void ReportCount();
  void StartPause();
  void StopPause();

  const TextLines& lines_;
  std::function<void()> redraw_;
  BlankCheck check_;
  // What the last start paired, kept so that a redo of the blank step can
  // start the same checking again.
  std::vector<BlankedLine> pairs_;
  std::vector<std::string> reference_;
  std::uint64_t blank_step_ = 0;
  bool undone_ = false;
  guint pause_ = 0;
  bool pause_set_aside_ = false;
  std::optional<std::pair<int, int>> reported_;
};

}  // namespace tavuno
