#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "check/check_session.h"
#include "window/drawing_view.h"

namespace tavuno {

// "检查结果": what the last check found, beside the main window and not
// blocking it. One window serves every check; closing or Escape only hides
// it.
class CheckResultWindow {
 public:
  explicit CheckResultWindow(GtkWindow* parent);
  ~CheckResultWindow();
  CheckResultWindow(const CheckResultWindow&) = delete;
  CheckResultWindow& operator=(const CheckResultWindow&) = delete;

  // Fills the window with the result and brings it up.
  void Show(const CheckResult& result);
  void Hide();

  // Asked to put the caret on this line (from 1) of the pupil's program.
  std::function<void(int line)> OnGotoLine;

  GtkWindow* Window() const { return GTK_WINDOW(window_); }
  bool Visible() const;
  std::string Headline() const;
  std::string Detail() const;
  // The two columns' texts, or the single output in the left one.
  std::string PupilText() const;
  std::string ReferenceText() const;
  bool ReferenceShown() const;
  // The line, from 0, of each column that is marked as the first that differs.
  std::optional<int> MarkedPupilLine() const;
  std::optional<int> MarkedReferenceLine() const;
  // The "转到第 N 行" button, or none when it is hidden.
  std::optional<std::string> GotoCaption() const;
  void ClickGoto();
  // The drawings, when the runs drew any.
  bool DrawingsShown() const;
  const DrawingView& PupilDrawing() const { return pupil_drawing_; }
  const DrawingView& ReferenceDrawing() const { return reference_drawing_; }
  // What is said in words under the drawings: that the pupil's program drew
  // nothing, and the legend's lines that are shown; empty when none.
  std::string DrawingNote() const;
  std::string Legend() const;

 private:
  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void OnGotoClicked(GtkButton*, gpointer self);

  GtkWidget* window_;
  GtkWidget* headline_;
  GtkWidget* detail_;
  GtkWidget* pupil_heading_;
  GtkWidget* reference_heading_;
  GtkWidget* pupil_view_;
  GtkWidget* reference_view_;
  GtkWidget* reference_column_;
  GtkWidget* goto_button_;
  GtkWidget* drawings_;
  GtkWidget* reference_drawing_box_;
  GtkWidget* drawing_note_;
  GtkWidget* legend_;
  GtkWidget* legend_marked_;
  GtkWidget* legend_marked_text_;
  GtkWidget* legend_missing_;
  GtkWidget* legend_scale_;
  DrawingView pupil_drawing_;
  DrawingView reference_drawing_;
  int goto_line_ = 0;
};

// The text of a column: every run's output under a heading, and where each
// line of `run`'s output `line` lands in it.
struct ColumnText {
  std::string text;
  std::optional<int> marked_line;
};
ColumnText RunsColumn(const std::vector<RunOutcome>& runs, const std::optional<LinePosition>& mark);

}  // namespace tavuno
