#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/text_lines.h"
#include "editor/editor_feature.h"
#include "editor/model/edit_history.h"
#include "editor/model/python_syntax_error.h"
#include "process/child_process.h"

namespace tavuno {

// Checks the editor's text with the installed python3 once the pupil has
// paused, in a child process on the main loop: the window never waits for
// it. The first error gets a mark in the gutter and a wavy underline; a
// check that a newer edit overtakes, that finds no python3 or that takes too
// long shows nothing.
class EditorSyntaxCheck : public EditorFeature {
 public:
  EditorSyntaxCheck(GtkTextView* view, const TextLines& lines, std::function<void()> redraw);
  ~EditorSyntaxCheck() override;
  EditorSyntaxCheck(const EditorSyntaxCheck&) = delete;
  EditorSyntaxCheck& operator=(const EditorSyntaxCheck&) = delete;

  // The text changed: the mark follows its line, and a check starts after
  // the pause.
  void LinesEdited(const LineEdit& edit) override;
  // A whole new text: no mark until it is checked.
  void TextReplaced() override;
  // An empty editor is no text to check: a pause or a check under way when
  // the lines go aside starts again once they are back, and the mark comes
  // back with them.
  void SetAside() override;
  void PutBack() override;
  // The line with the error found by the last check, if any.
  std::optional<int> MarkedLine() const;
  const std::optional<PythonSyntaxError>& Error() const { return error_; }
  // The tooltip for `line`, character `column`, or empty.
  std::string HintAt(int line, int column) const;
  std::string HintOnLine(int line) const;
  // A check that was started and has not ended yet.
  bool Checking() const { return check_ != nullptr; }

  // After every check that ended, with or without a verdict; for tests and
  // measurements.
  std::function<void()> on_checked;

 private:
  static gboolean PauseEnded(gpointer self);
  void StartCheck();
  void StopCheck();
  void Finish(unsigned generation, const ChildResult& result);
  void Show(const std::optional<PythonSyntaxError>& error);
  void EditMade();

  GtkTextView* view_;
  GtkTextBuffer* buffer_;
  const TextLines& lines_;
  std::function<void()> redraw_;
  GtkTextTag* underline_;
  // Around the underlined text, wherever edits move it.
  GtkTextMark* underline_start_;
  GtkTextMark* underline_end_;
  // Counts the edits; a check reports only for the text it was given.
  unsigned generation_ = 0;
  guint pause_ = 0;
  bool check_set_aside_ = false;
  // The running checker, if any; it belongs to the text as it stood then.
  std::unique_ptr<ChildProcess> check_;
  std::optional<PythonSyntaxError> error_;
};

}  // namespace tavuno
