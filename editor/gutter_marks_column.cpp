/*
 * Paints one line's cell of the gutter: a tick, cross or stop sign at the left and a numbered box
 * for a bookmark. Draw asks source_ what the line carries and place_ for the line's middle, on
 * which both are centred. The number is set in the layout that place_ hands out, so DrawBookmark
 * puts its font back after a change.
 */
#include "editor/gutter_marks_column.h"

#include <algorithm>
#include <string>

#include "widgets/control.h"

namespace tavuno {
namespace {

constexpr Color kBookmarkFill{0xDCE6F4};
constexpr Color kRight{0x00A000};
constexpr Color kWrong{0xE00000};
// Where a check mark stands in the marks column, and its size.
constexpr double kCheckX = 2;
constexpr double kCheckSize = 10;

void Fill(cairo_t* cr, Color color, double x, double y, double width, double height) {
  SetSourceColor(cr, color);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
}

void DrawCheck(cairo_t* cr, LineCheck check, double left, int middle) {
  const double top = middle - kCheckSize / 2;
  const double right = left + kCheckSize;
  const double bottom = top + kCheckSize;
  // Keeps the round caps and joins from DrawBookmark, which strokes on the same context
  // afterwards.
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  switch (check) {
    case LineCheck::Right:
      SetSourceColor(cr, kRight);
      cairo_set_line_width(cr, 2.2);
      cairo_move_to(cr, left, top + kCheckSize * 0.55);
      cairo_line_to(cr, left + kCheckSize * 0.4, bottom);
      cairo_line_to(cr, right, top);
      cairo_stroke(cr);
      break;
    case LineCheck::Wrong:
      SetSourceColor(cr, kWrong);
      cairo_set_line_width(cr, 2.2);
      cairo_move_to(cr, left + 1, top + 1);
      cairo_line_to(cr, right - 1, bottom - 1);
      // A second move_to starts a new subpath, so one stroke paints both arms.
      cairo_move_to(cr, right - 1, top + 1);
      cairo_line_to(cr, left + 1, bottom - 1);
      cairo_stroke(cr);
      break;
    case LineCheck::SyntaxError:
      // A red disc with a white bar, as a stop sign.
      SetSourceColor(cr, kWrong);
      cairo_arc(cr, left + kCheckSize / 2, top + kCheckSize / 2, kCheckSize / 2 + 0.5, 0, 2 * G_PI);
      cairo_fill(cr);
      SetSourceColor(cr, clWhite);
      cairo_set_line_width(cr, 2);
      cairo_move_to(cr, left + 2.5, top + kCheckSize / 2);
      cairo_line_to(cr, right - 2.5, top + kCheckSize / 2);
      cairo_stroke(cr);
      break;
    case LineCheck::NoMark:
      break;
  }
  cairo_restore(cr);
}

}  // namespace

void GutterMarksColumn::Draw(cairo_t* cr, const GdkRectangle& cell, int line) {
  const int middle = place_.MarksMiddle(line, cell.y);
  // `check` may be empty and then counts as no mark; `bookmark` is called untested, so it must be
  // set.
  const LineCheck check = source_.check ? source_.check(line) : LineCheck::NoMark;
  if (check != LineCheck::NoMark) DrawCheck(cr, check, cell.x + kCheckX, middle);
  if (std::optional<int> bookmark = source_.bookmark(line)) {
    DrawBookmark(cr, cell, middle, *bookmark, check != LineCheck::NoMark);
  }
}

// Beside a check mark the bookmark keeps the column's right half.
void GutterMarksColumn::DrawBookmark(cairo_t* cr, const GdkRectangle& cell, int middle, int number,
                                     bool beside) {
  const int box = std::min(cell.height - 2, beside ? 11 : 16);
  // A box of 11 starts at 24 - 11 - 1 = 12, where the check's 10 pixels from 2 end; a lone box of
  // 16 from 4 leaves 4 free on each side.
  const double box_x = cell.x + (beside ? kWidth - box - 1 : 4);
  const double box_y = middle - box / 2;
  Fill(cr, kBookmarkFill, box_x, box_y, box, box);
  SetSourceColor(cr, clActiveCaption);
  cairo_set_line_width(cr, 1);
  // A one-pixel stroke lies half to each side of its path, so the half-pixel inset keeps the frame
  // sharp and within the filled box.
  cairo_rectangle(cr, box_x + 0.5, box_y + 0.5, box - 1, box - 1);
  cairo_stroke(cr);
  PangoLayout* layout = place_.Layout();
  PangoFontDescription* small = nullptr;
  if (beside) {
    // The context owns its description, so the size is changed on a copy.
    small = pango_font_description_copy(
        pango_context_get_font_description(pango_layout_get_context(layout)));
    pango_font_description_set_absolute_size(small, 9 * PANGO_SCALE);
    pango_layout_set_font_description(layout, small);
  }
  pango_layout_set_text(layout, std::to_string(number).c_str(), -1);
  int text_width = 0, text_height = 0;
  pango_layout_get_pixel_size(layout, &text_width, &text_height);
  cairo_move_to(cr, box_x + (box - text_width) / 2, box_y + (box - text_height) / 2);
  pango_cairo_show_layout(cr, layout);
  if (small) {
    // Null returns the layout to its context's font; without it the small size would stay for
    // later text. The layout holds its own copy, so `small` can be freed.
    pango_layout_set_font_description(layout, nullptr);
    pango_font_description_free(small);
  }
}

}  // namespace tavuno
