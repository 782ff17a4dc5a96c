#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <set>
#include <vector>

#include "check/drawing.h"
#include "check/drawing_fit.h"

namespace tavuno {

// The mark of a difference along a line, for the legend.
void PaintDifferenceSample(cairo_t* cairo, double x, double y, double length);

// A recorded drawing drawn anew with Cairo, at the scale it shares with the
// drawing beside it; the items named as marked keep their colours and get
// a black and yellow dashed outline, which shows on any colour.
class DrawingView {
 public:
  DrawingView();
  ~DrawingView();
  DrawingView(const DrawingView&) = delete;
  DrawingView& operator=(const DrawingView&) = delete;

  GtkWidget* Widget() const { return area_; }
  // The view beside this one, whose drawing shares the scale; it must
  // outlive this one.
  void ShareScaleWith(const DrawingView& beside) { beside_ = &beside; }
  void Show(std::vector<CanvasItem> items, std::set<std::size_t> marked);
  std::size_t ItemCount() const { return items_.size(); }
  std::size_t MarkedCount() const { return marked_.size(); }
  std::vector<CanvasItem> MarkedItems() const;
  // The transform for a view of this size.
  DrawingFit Fit(int width, int height) const;
  void Draw(cairo_t* cairo, int width, int height) const;

 private:
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cairo, gpointer self);

  GtkWidget* area_;
  std::vector<CanvasItem> items_;
  std::set<std::size_t> marked_;
  const DrawingView* beside_ = nullptr;
};

}  // namespace tavuno
