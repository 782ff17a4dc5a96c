#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "editor/editor_feature.h"
#include "editor/editor_folds.h"
#include "editor/model/line_marks.h"

namespace tavuno {

// What the gutter shows of each line, and where a click on a fold mark goes.
struct GutterSource {
  std::function<int()> line_count;
  std::function<LineChange(int line)> change;
  std::function<std::optional<int>(int line)> bookmark;
  std::function<FoldMark(int line)> fold;
  std::function<void(int line)> fold_clicked;
  std::function<LineCheck(int line)> check;
  // The line as the view shows it.
  std::function<std::string(int line)> text;
};

// The left gutter of the editor, in the left border window of the view:
// marks, line numbers, change bar, separator and the folding column.
class EditorGutter : public EditorFeature {
 public:
  static constexpr int kMarksWidth = 24;
  static constexpr int kNumbersWidth = 21;  // two digits
  static constexpr int kChangeBarWidth = 4;
  static constexpr int kSeparatorWidth = 2;
  static constexpr int kFoldingWidth = 10;

  EditorGutter(GtkTextView* view, GutterSource source);
  ~EditorGutter();
  EditorGutter(const EditorGutter&) = delete;
  EditorGutter& operator=(const EditorGutter&) = delete;

  // Widens or narrows the numbers for the line count; never while drawing.
  void UpdateWidth();
  void Refresh() override { UpdateWidth(); }
  int Width() const {
    return kMarksWidth + numbers_width_ + kChangeBarWidth + kSeparatorWidth + kFoldingWidth;
  }

 private:
  static gboolean Drawn(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean ButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  void Draw(cairo_t* cr, const GdkRectangle& area);
  PangoLayout* AliasedLayout();
  // How far below the line's top a digit's box stands in the line.
  static double DigitTop(PangoLayout* line_layout, std::string text);
  // `baseline` is where the line's text stands, in the gutter's coordinates.
  void DrawLine(cairo_t* cr, PangoLayout* layout, int line, int y, int height, double baseline);
  void DrawCheck(cairo_t* cr, LineCheck check, int middle);
  int DigitWidth();

  GtkTextView* view_;
  GutterSource source_;
  int numbers_width_ = kNumbersWidth;
  // How far above a line's baseline the marks have their middle.
  int mark_rise_ = 5;
};

}  // namespace tavuno
