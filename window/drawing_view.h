#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <set>
#include <vector>

#include "check/drawing.h"

namespace tavuno {

// How canvas coordinates map into a view: scaled alike in both directions
// and centred, so that every item fits with a margin.
struct DrawingFit {
  double scale = 1;
  double offset_x = 0;
  double offset_y = 0;
};
DrawingFit FitItems(const std::vector<CanvasItem>& items, int width, int height);

// A recorded drawing drawn anew with Cairo, scaled to the view; the items
// named as marked are drawn in red.
class DrawingView {
 public:
  DrawingView();
  ~DrawingView();
  DrawingView(const DrawingView&) = delete;
  DrawingView& operator=(const DrawingView&) = delete;

  GtkWidget* Widget() const { return area_; }
  void Show(std::vector<CanvasItem> items, std::set<std::size_t> marked);
  std::size_t ItemCount() const { return items_.size(); }
  std::size_t MarkedCount() const { return marked_.size(); }

 private:
  static gboolean OnExpose(GtkWidget* widget, GdkEventExpose*, gpointer self);
  void Draw(cairo_t* cairo, int width, int height) const;

  GtkWidget* area_;
  std::vector<CanvasItem> items_;
  std::set<std::size_t> marked_;
};

}  // namespace tavuno
