#pragma once

#include "editor/gutter_column.h"
#include "editor/gutter_line_place.h"
#include "editor/gutter_source.h"

namespace tavuno {

// The separator (the gutter's background draws its grey line) and, after
// it, the folding column: a box with a minus beside a block that shows, with
// a plus beside one folded away; a click on the line folds or unfolds its
// block.
class GutterFoldColumn : public GutterColumn {
 public:
  static constexpr int kSeparatorWidth = 2;
  static constexpr int kFoldingWidth = 10;
  static constexpr int kWidth = kSeparatorWidth + kFoldingWidth;

  GutterFoldColumn(const GutterSource& source, GutterLinePlace& place)
      : source_(source), place_(place) {}
  void Draw(cairo_t* cr, const GdkRectangle& cell, int line) override;
  void Clicked(int line) override { source_.fold_clicked(line); }
  // Anywhere on its line the gutter says what the line's mark means.
  std::string Tooltip(int line) const override { return source_.mark_hint(line); }

 private:
  const GutterSource& source_;
  GutterLinePlace& place_;
};

}  // namespace tavuno
