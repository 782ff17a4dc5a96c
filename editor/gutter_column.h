#pragma once

#include <gtksourceview/gtksource.h>

#include <string>

namespace tavuno {

// One column of the editor's gutter that GtkSourceView has no renderer for:
// what it draws on a line, and what a click or the pointer resting there
// means.
class GutterColumn {
 public:
  virtual ~GutterColumn() = default;
  // Before the lines of one draw.
  virtual void Begin() {}
  // `cell` is the column's part of the line, in the gutter's coordinates.
  virtual void Draw(cairo_t* cr, const GdkRectangle& cell, int line) = 0;
  virtual void Clicked(int /*line*/) {}
  // Empty for no tooltip.
  virtual std::string Tooltip(int /*line*/) const { return {}; }
};

// A gutter renderer `width` pixels wide that hands its lines to `column`,
// which must outlive it. Every click in it is the column's: today's gutter
// gives none of them to the text.
GtkSourceGutterRenderer* NewGutterColumnRenderer(GutterColumn& column, int width);

}  // namespace tavuno
