/*
 * Draws a list of canvas items into a GTK drawing area and marks the ones that differ. Show stores
 * the items with the indexes to mark and queues a redraw; GTK then calls OnDraw, which hands the
 * current size to Draw. Two views can be paired through beside_: Fit takes both item lists, so
 * both drawings share one scale and a change in either must redraw both.
 */
#include "window/drawing_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tavuno {
namespace {

// "#rrggbb" to Cairo's source colour; false for none.
bool SetColour(cairo_t* cairo, const std::string& colour) {
  // "#ff8000" sets red 1, green about 0.5 and blue 0. On false the previous source colour stays in
  // place, so callers must skip their painting.
  if (colour.size() != 7 || colour[0] != '#') return false;
  char* end = nullptr;
  const unsigned long rgb = std::strtoul(colour.c_str() + 1, &end, 16);
  // strtoul stops at the first character that is not a hex digit, so "#12345g" is refused here.
  if (*end != '\0') return false;
  cairo_set_source_rgb(cairo, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
  return true;
}

// Adds the item's outline to the current path without painting it, so the caller can fill, stroke
// or mark the same shape. Coordinates are x, y pairs, and i is the index of a pair's x.
void PathOf(cairo_t* cairo, const CanvasItem& item, const DrawingFit& fit) {
  const auto x = [&](std::size_t i) { return item.coords[i] * fit.scale + fit.offset_x; };
  const auto y = [&](std::size_t i) { return item.coords[i + 1] * fit.scale + fit.offset_y; };
  if ((item.kind == "oval" || item.kind == "arc" || item.kind == "rectangle") &&
      item.coords.size() >= 4) {
    // The two corners may come in any order, so the box is taken from their minimum and distance.
    const double left = std::min(x(0), x(2));
    const double top = std::min(y(0), y(2));
    const double width = std::abs(x(2) - x(0));
    const double height = std::abs(y(2) - y(0));
    if (item.kind == "rectangle") {
      cairo_rectangle(cairo, left, top, width, height);
      return;
    }
    // Scaling by zero would leave Cairo with a matrix it cannot invert and put the context in an
    // error state.
    if (width <= 0 || height <= 0) return;
    cairo_save(cairo);
    cairo_translate(cairo, left + width / 2, top + height / 2);
    cairo_scale(cairo, width / 2, height / 2);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore, but the stretched scale does not; otherwise a later stroke
    // would be thicker along one axis.
    cairo_restore(cairo);
    return;
  }
  for (std::size_t i = 0; i + 1 < item.coords.size(); i += 2) {
    if (i == 0)
      cairo_move_to(cairo, x(i), y(i));
    else
      cairo_line_to(cairo, x(i), y(i));
  }
  if (item.kind == "polygon") cairo_close_path(cairo);
}

// Black and yellow dashes along the item's edge, with a white rim: one of
// the three stands out on any colour, the item's own colour stays as drawn.
void MarkDifference(cairo_t* cairo, const CanvasItem& item, const DrawingFit& fit) {
  cairo_save(cairo);
  // Text has no outline here, so its mark is a box around the measured extents, 3 units wider on
  // each side.
  if (item.kind == "text" && item.coords.size() >= 2) {
    cairo_text_extents_t extents;
    cairo_text_extents(cairo, item.text.c_str(), &extents);
    const double x = item.coords[0] * fit.scale + fit.offset_x;
    const double y = item.coords[1] * fit.scale + fit.offset_y;
    cairo_rectangle(cairo, x + extents.x_bearing - 3, y + extents.y_bearing - 3, extents.width + 6,
                    extents.height + 6);
  } else {
    PathOf(cairo, item, fit);
  }
  // A white stroke 5 wide under dashes 3 wide leaves a rim of 1 on either side. The path is
  // preserved until the last of the three strokes.
  cairo_set_line_width(cairo, 5);
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_stroke_preserve(cairo);
  cairo_set_line_width(cairo, 3);
  const double dash[] = {6, 6};
  cairo_set_source_rgb(cairo, 0, 0, 0);
  cairo_set_dash(cairo, dash, 2, 0);
  cairo_stroke_preserve(cairo);
  cairo_set_source_rgb(cairo, 1, 0.85, 0);
  // Offset 6 starts the pattern in its gap: black covers 0 to 6, yellow 6 to 12, and so on.
  cairo_set_dash(cairo, dash, 2, 6);
  cairo_stroke(cairo);
  cairo_restore(cairo);
}

}  // namespace

void PaintDifferenceSample(cairo_t* cairo, double x, double y, double length) {
  CanvasItem sample{"line", {x, y, x + length, y}, "", "", 1, ""};
  MarkDifference(cairo, sample, DrawingFit{});
}

DrawingView::DrawingView() : area_(gtk_drawing_area_new()) {
  // Takes over the new widget's floating reference, so the view keeps the area alive until its own
  // destructor.
  g_object_ref_sink(area_);
  gtk_widget_set_size_request(area_, 380, 260);
  g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
}

DrawingView::~DrawingView() {
  // A container may still hold the widget after this view is gone, and a later draw would then
  // call into a destroyed object.
  g_signal_handlers_disconnect_by_data(area_, this);
  g_object_unref(area_);
}

void DrawingView::Show(std::vector<CanvasItem> items, std::set<std::size_t> marked) {
  items_ = std::move(items);
  marked_ = std::move(marked);
  gtk_widget_queue_draw(area_);
  // The shared scale changes with this drawing.
  if (beside_) gtk_widget_queue_draw(beside_->area_);
}

std::vector<CanvasItem> DrawingView::MarkedItems() const {
  std::vector<CanvasItem> marked;
  for (std::size_t index : marked_) {
    // Indexes past the end are skipped, here and in Draw, because Show stores them unchecked.
    if (index < items_.size()) marked.push_back(items_[index]);
  }
  return marked;
}

DrawingFit DrawingView::Fit(int width, int height) const {
  static const std::vector<CanvasItem> kNothingBeside;
  return FitBoth(items_, beside_ ? beside_->items_ : kNothingBeside, width, height);
}

gboolean DrawingView::OnDraw(GtkWidget* widget, cairo_t* cairo, gpointer self) {
  static_cast<DrawingView*>(self)->Draw(cairo, gtk_widget_get_allocated_width(widget),
                                        gtk_widget_get_allocated_height(widget));
  // TRUE tells GTK that the drawing is done and stops further handlers.
  return TRUE;
}

void DrawingView::Draw(cairo_t* cairo, int width, int height) const {
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_paint(cairo);
  const DrawingFit fit = Fit(width, height);
  cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
  for (std::size_t index = 0; index < items_.size(); ++index) {
    const CanvasItem& item = items_[index];
    if (item.kind == "text") {
      if (item.coords.size() < 2 || !SetColour(cairo, item.fill)) continue;
      cairo_move_to(cairo, item.coords[0] * fit.scale + fit.offset_x,
                    item.coords[1] * fit.scale + fit.offset_y);
      cairo_show_text(cairo, item.text.c_str());
      continue;
    }
    PathOf(cairo, item, fit);
    // A line's colour is its fill in Tk; shapes have both.
    const bool line = item.kind == "line";
    // The fill keeps the path, because the outline below strokes the same one.
    if (!line && SetColour(cairo, item.fill)) cairo_fill_preserve(cairo);
    if (SetColour(cairo, line ? item.fill : item.outline)) {
      // Lines thin out only below scale 0.5 and never go under 1: width 4 at scale 0.25 gives 2,
      // at 0.5 or more it stays 4.
      cairo_set_line_width(cairo, std::max(1.0, item.width * std::min(1.0, fit.scale * 2)));
      cairo_stroke(cairo);
    }
    // Without a valid outline colour nothing has used up the path, and it would run into the next
    // item's.
    cairo_new_path(cairo);
  }
  // Over everything, so that no later item hides a mark.
  for (std::size_t index : marked_) {
    if (index < items_.size()) MarkDifference(cairo, items_[index], fit);
  }
}

}  // namespace tavuno
