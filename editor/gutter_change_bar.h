#pragma once

#include "editor/gutter_column.h"
#include "editor/gutter_source.h"

namespace tavuno {

// The change bar: yellow beside lines changed since the text came, green
// beside those saved since.
class GutterChangeBar : public GutterColumn {
 public:
  static constexpr int kWidth = 4;

  explicit GutterChangeBar(const GutterSource& source) : source_(source) {}
  void Draw(cairo_t* cr, const GdkRectangle& cell, int line) override;
  // Anywhere on its line the gutter says what the line's mark means.
  std::string Tooltip(int line) const override { return source_.mark_hint(line); }

 private:
  const GutterSource& source_;
};

}  // namespace tavuno
