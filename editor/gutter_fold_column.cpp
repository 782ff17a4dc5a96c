/*
 * Paints the fold box in two passes, a white fill and then one grey stroke for outline and sign
 * together, at the height that GutterLinePlace gives for the line's marks.
 */
#include "editor/gutter_fold_column.h"

#include "widgets/control.h"

namespace tavuno {

void GutterFoldColumn::Draw(cairo_t* cr, const GdkRectangle& cell, int line) {
  const FoldMark fold = source_.fold(line);
  if (fold == FoldMark::None) return;
  const int middle = place_.MarksMiddle(line, cell.y);
  const double size = 8;
  // The half pixels put one-pixel strokes on whole pixels, which keeps them sharp: with cell.x 0
  // and middle 10 the box starts at 2 + 1 - 0.5 = 2.5 across and 10 - 4 + 0.5 = 6.5 down.
  const double box_x = cell.x + kSeparatorWidth + (kFoldingWidth - size) / 2 - 0.5;
  const double box_y = middle - size / 2 + 0.5;
  SetSourceColor(cr, clWhite);
  cairo_rectangle(cr, box_x, box_y, size, size);
  cairo_fill(cr);
  SetSourceColor(cr, clGray);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, box_x, box_y, size, size);
  cairo_move_to(cr, box_x + 2, box_y + size / 2);
  cairo_line_to(cr, box_x + size - 2, box_y + size / 2);
  if (fold == FoldMark::Folded) {
    cairo_move_to(cr, box_x + size / 2, box_y + 2);
    cairo_line_to(cr, box_x + size / 2, box_y + size - 2);
  }
  cairo_stroke(cr);
}

}  // namespace tavuno
