#pragma once

#include "editor/gutter_column.h"
#include "editor/gutter_line_place.h"
#include "editor/gutter_source.h"

namespace tavuno {

// The marks column: a blank's tick or cross, the syntax error's stop sign,
// and the bookmarks, each explained by its tooltip. Drawn as shapes on the
// gutter itself, so that they stay sharp at any scale of the screen.
// GtkSourceView's own marks renderer cannot keep the design's column: it
// pads it by two pixels each side, squeezes an icon wider than the line's
// height into a square, blends a second mark of the line at 88 percent and
// sets the icon beside the tooltip's text.
class GutterMarksColumn : public GutterColumn {
 public:
  static constexpr int kWidth = 24;

  GutterMarksColumn(const GutterSource& source, GutterLinePlace& place)
      : source_(source), place_(place) {}

  void Begin() override { place_.Begin(); }
  void Draw(cairo_t* cr, const GdkRectangle& cell, int line) override;
  std::string Tooltip(int line) const override { return source_.mark_hint(line); }

 private:
  void DrawBookmark(cairo_t* cr, const GdkRectangle& cell, int middle, int number, bool beside);

  const GutterSource& source_;
  GutterLinePlace& place_;
};

}  // namespace tavuno
