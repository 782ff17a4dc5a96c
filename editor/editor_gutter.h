#pragma once

#include <gtksourceview/gtksource.h>

#include <array>

#include "editor/editor_feature.h"
#include "editor/gutter_change_bar.h"
#include "editor/gutter_fold_column.h"
#include "editor/gutter_line_place.h"
#include "editor/gutter_marks_column.h"
#include "editor/gutter_source.h"

namespace tavuno {

// The left gutter of the editor, on GtkSourceView's gutter: marks, line
// numbers (GtkSourceView's own), change bar, separator and the folding
// column, in the design's widths.
class EditorGutter : public EditorFeature {
 public:
  static constexpr int kMarksWidth = GutterMarksColumn::kWidth;
  static constexpr int kNumbersWidth = 21;  // two digits
  static constexpr int kChangeBarWidth = GutterChangeBar::kWidth;
  static constexpr int kSeparatorWidth = GutterFoldColumn::kSeparatorWidth;
  static constexpr int kFoldingWidth = GutterFoldColumn::kFoldingWidth;

  EditorGutter(GtkSourceView* view, GutterSource source);
  ~EditorGutter();
  EditorGutter(const EditorGutter&) = delete;
  EditorGutter& operator=(const EditorGutter&) = delete;

  // Widens or narrows the numbers for the line count and the font.
  void UpdateWidth();
  void Refresh() override { UpdateWidth(); }
  // What it shows changed: the marks, the change bar or the folds.
  void QueueDraw();
  int Width() const {
    return kMarksWidth + numbers_width_ + kChangeBarWidth + kSeparatorWidth + kFoldingWidth;
  }

 private:
  static void NumbersSizeChanged(GObject*, GParamSpec*, gpointer self);
  static void NumbersQueried(GtkSourceGutterRenderer* numbers, GtkTextIter* start, GtkTextIter*,
                             GtkSourceGutterRendererState, gpointer self);
  static gboolean NumbersTooltip(GtkSourceGutterRenderer*, GtkTextIter* iter, GdkRectangle*, gint,
                                 gint, GtkTooltip* tooltip, gpointer self);
  static void NumbersActivated(GtkSourceGutterRenderer* numbers, GtkTextIter*, GdkRectangle*,
                               GdkEvent*, gpointer);
  void ShowNumber(GtkSourceGutterRenderer* numbers, const GtkTextIter& start);
  // The background of the whole gutter, below the last line too.
  void PaintBackground();
  int DigitWidth();

  GtkSourceView* view_;
  GutterSource source_;
  GutterLinePlace place_;
  GutterMarksColumn marks_;
  GutterChangeBar change_bar_;
  GutterFoldColumn folds_;
  GtkSourceGutter* gutter_ = nullptr;
  GtkSourceGutterRenderer* numbers_ = nullptr;
  std::array<GtkSourceGutterRenderer*, 3> columns_{};
  GtkCssProvider* background_ = nullptr;
  int numbers_width_ = kNumbersWidth;
};

}  // namespace tavuno
