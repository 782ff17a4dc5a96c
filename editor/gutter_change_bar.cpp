/*
 * Fills the column's cell with one colour chosen by the line's change, asked of the source at each
 * draw; an unchanged line returns before anything is painted.
 */
#include "editor/gutter_change_bar.h"

#include "widgets/control.h"

namespace tavuno {
namespace {

constexpr Color kModified{0xFCE900};

}  // namespace

void GutterChangeBar::Draw(cairo_t* cr, const GdkRectangle& cell, int line) {
  switch (source_.change(line)) {
    case LineChange::Modified:
      SetSourceColor(cr, kModified);
      break;
    case LineChange::Saved:
      SetSourceColor(cr, clGreen);
      break;
    case LineChange::Unchanged:
      return;
  }
  cairo_rectangle(cr, cell.x, cell.y, cell.width, cell.height);
  cairo_fill(cr);
}

}  // namespace tavuno
