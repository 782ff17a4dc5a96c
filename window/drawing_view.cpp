/*
 * Draws canvas items in a GTK drawing area, scaled and centred to fit, with the marked ones in
 * red. Show stores the items and asks for a redraw; GTK then calls OnExpose, which hands a Cairo
 * context to Draw. Draw works out the fit anew each time with FitItems, so a resized widget needs
 * no further step, and gets the path of everything but text from PathOf.
 */
#include "window/drawing_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace tavuno {
namespace {

constexpr double kMargin = 8;

// "#rrggbb" to Cairo's source colour; false for none.
bool SetColour(cairo_t* cairo, const std::string& colour, bool red) {
  // Red replaces the item's own colour, even an empty one, so a marked shape without a fill is
  // filled too.
  if (red) {
    cairo_set_source_rgb(cairo, 0.9, 0, 0);
    return true;
  }
  if (colour.size() != 7 || colour[0] != '#') return false;
  char* end = nullptr;
  // "#ff8000" becomes 0xff8000, which splits into 255, 128 and 0. The end test below turns down a
  // text that stops being hexadecimal part way.
  const unsigned long rgb = std::strtoul(colour.c_str() + 1, &end, 16);
  if (*end != '\0') return false;
  cairo_set_source_rgb(cairo, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
  return true;
}

void PathOf(cairo_t* cairo, const CanvasItem& item, const DrawingFit& fit) {
  const auto x = [&](std::size_t i) { return item.coords[i] * fit.scale + fit.offset_x; };
  const auto y = [&](std::size_t i) { return item.coords[i + 1] * fit.scale + fit.offset_y; };
  if ((item.kind == "oval" || item.kind == "arc" || item.kind == "rectangle") &&
      item.coords.size() >= 4) {
    // The two corners may come in any order: 30,50,10,20 at scale 1 without offset gives left 10,
    // top 20, width 20 and height 30.
    const double left = std::min(x(0), x(2));
    const double top = std::min(y(0), y(2));
    const double width = std::abs(x(2) - x(0));
    const double height = std::abs(y(2) - y(0));
    if (item.kind == "rectangle") {
      cairo_rectangle(cairo, left, top, width, height);
      return;
    }
    // Scaling by zero would put the Cairo context into an error state, and nothing after it would
    // be drawn.
    if (width <= 0 || height <= 0) return;
    cairo_save(cairo);
    cairo_translate(cairo, left + width / 2, top + height / 2);
    cairo_scale(cairo, width / 2, height / 2);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * M_PI);
    // Restore keeps the path but drops the scaling, so the later stroke has an even width all
    // round.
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

}  // namespace

DrawingFit FitItems(const std::vector<CanvasItem>& items, int width, int height) {
  double left = std::numeric_limits<double>::max();
  double top = left;
  double right = std::numeric_limits<double>::lowest();
  double bottom = right;
  for (const CanvasItem& item : items) {
    for (std::size_t i = 0; i + 1 < item.coords.size(); i += 2) {
      left = std::min(left, item.coords[i]);
      right = std::max(right, item.coords[i]);
      top = std::min(top, item.coords[i + 1]);
      bottom = std::max(bottom, item.coords[i + 1]);
    }
  }
  DrawingFit fit;
  // Still true only when no item had a coordinate pair.
  if (left > right) return fit;
  const double room_x = std::max(1.0, width - 2 * kMargin);
  const double room_y = std::max(1.0, height - 2 * kMargin);
  // Items spanning 0..100 by 0..50 in a 380x260 area have 364 by 244 to fill, so the scale is
  // min(3.64, 4.88) = 3.64 and offset_x is 190 - 50 * 3.64 = 8, the margin. The lower bound of 1
  // avoids dividing by zero for a single point or a straight upright line.
  fit.scale = std::min(room_x / std::max(1.0, right - left), room_y / std::max(1.0, bottom - top));
  fit.offset_x = width / 2.0 - (left + right) / 2 * fit.scale;
  fit.offset_y = height / 2.0 - (top + bottom) / 2 * fit.scale;
  return fit;
}

DrawingView::DrawingView() : area_(gtk_drawing_area_new()) {
  // This reference keeps area_ alive for the destructor after the window around it has been
  // destroyed.
  g_object_ref_sink(area_);
  gtk_widget_set_size_request(area_, 380, 260);
  g_signal_connect(area_, "expose-event", G_CALLBACK(OnExpose), this);
}

DrawingView::~DrawingView() {
  g_signal_handlers_disconnect_by_data(area_, this);
  g_object_unref(area_);
}

void DrawingView::Show(std::vector<CanvasItem> items, std::set<std::size_t> marked) {
  items_ = std::move(items);
  marked_ = std::move(marked);
  gtk_widget_queue_draw(area_);
}

gboolean DrawingView::OnExpose(GtkWidget* widget, GdkEventExpose*, gpointer self) {
  cairo_t* cairo = gdk_cairo_create(widget->window);
  static_cast<DrawingView*>(self)->Draw(cairo, widget->allocation.width, widget->allocation.height);
  cairo_destroy(cairo);
  return TRUE;
}

void DrawingView::Draw(cairo_t* cairo, int width, int height) const {
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_paint(cairo);
  const DrawingFit fit = FitItems(items_, width, height);
  cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
  for (std::size_t index = 0; index < items_.size(); ++index) {
    const CanvasItem& item = items_[index];
    const bool red = marked_.count(index) > 0;
    if (item.kind == "text") {
      if (item.coords.size() < 2 || !SetColour(cairo, item.fill, red)) continue;
      cairo_move_to(cairo, item.coords[0] * fit.scale + fit.offset_x,
                    item.coords[1] * fit.scale + fit.offset_y);
      cairo_show_text(cairo, item.text.c_str());
      continue;
    }
    PathOf(cairo, item, fit);
    // A line's colour is its fill in Tk; shapes have both.
    const bool line = item.kind == "line";
    if (!line && SetColour(cairo, item.fill, red)) cairo_fill_preserve(cairo);
    if (SetColour(cairo, line ? item.fill : item.outline, red)) {
      // Lines get thinner only below scale 0.5: width 4 stays 4 at scale 1 and becomes 2 at 0.25,
      // but never less than 1.
      cairo_set_line_width(cairo, std::max(1.0, item.width * std::min(1.0, fit.scale * 2)));
      cairo_stroke(cairo);
    }
    // Drops a path that no stroke used up, such as that of a filled shape without an outline,
    // before the next item adds to it.
    cairo_new_path(cairo);
  }
}

}  // namespace tavuno
