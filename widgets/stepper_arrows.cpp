/*
 * Paints arrows over the stepper buttons of scroll bars. A hook on the "realize" signal of all
 * widgets picks out each scroll bar and connects DrawArrows behind GTK's own drawing, which then
 * derives each arrow's state from the bar's adjustment. Install the hook before the first scroll
 * bar is realized, as a bar already realized is not visited.
 */
#include "widgets/stepper_arrows.h"

#include <gtk/gtk.h>

#include "base/callback_guard.h"

namespace tavuno {
namespace {

// A stepper is 14 pixels square inside the bar's one-pixel border; its
// arrow, 7 across and 4 deep, stands in the middle of it.
constexpr double kStepper = 14;
constexpr double kBorder = 1;
constexpr double kArrowWidth = 7;
constexpr double kArrowDepth = 4;

enum class Points { Up, Down, Left, Right };

// Fills one triangle centred on the given point. For an Up arrow at (8, 8), half is 3.5 and depth
// is 2, so the base runs from (4.5, 10) to (11.5, 10) and the tip is at (8, 6).
void FillArrow(cairo_t* cr, double middle_x, double middle_y, Points points, bool enabled) {
  const double half = kArrowWidth / 2;
  const double depth = kArrowDepth / 2;
  const auto triangle = [&](double dx, double dy) {
    const double x = middle_x + dx;
    const double y = middle_y + dy;
    switch (points) {
      case Points::Up:
        cairo_move_to(cr, x - half, y + depth);
        cairo_line_to(cr, x + half, y + depth);
        cairo_line_to(cr, x, y - depth);
        break;
      case Points::Down:
        cairo_move_to(cr, x - half, y - depth);
        cairo_line_to(cr, x + half, y - depth);
        cairo_line_to(cr, x, y + depth);
        break;
      case Points::Left:
        cairo_move_to(cr, x + depth, y - half);
        cairo_line_to(cr, x + depth, y + half);
        cairo_line_to(cr, x - depth, y);
        break;
      case Points::Right:
        cairo_move_to(cr, x - depth, y - half);
        cairo_line_to(cr, x - depth, y + half);
        cairo_line_to(cr, x + depth, y);
        break;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
  };
  if (enabled) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    triangle(0, 0);
    return;
  }
  // An arrow that does nothing is etched: grey with a white shadow.
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The white copy, one pixel right and down, goes first so that the grey one covers all but its
  // edge.
  triangle(1, 1);
  cairo_set_source_rgb(cr, 0x9e / 255.0, 0x9a / 255.0, 0x91 / 255.0);
  triangle(0, 0);
}

gboolean DrawArrows(GtkWidget* bar, cairo_t* cr, gpointer) {
  return RunGuarded("draw in a scroll bar", gboolean{FALSE}, [&]() -> gboolean {
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(bar));
    const double value = gtk_adjustment_get_value(adjustment);
    const bool can_go_back = value > gtk_adjustment_get_lower(adjustment);
    // An adjustment's value stops one page short of its upper end: with upper 100 and a page of
    // 30, the bar is at its end at 70. When the content fits the page, both arrows are etched.
    const bool can_go_on =
        value < gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
    const bool sensitive = gtk_widget_is_sensitive(bar);
    const double width = gtk_widget_get_allocated_width(bar);
    const double height = gtk_widget_get_allocated_height(bar);
    const double near = kBorder + kStepper / 2;
    if (gtk_orientable_get_orientation(GTK_ORIENTABLE(bar)) == GTK_ORIENTATION_VERTICAL) {
      FillArrow(cr, width / 2, near, Points::Up, sensitive && can_go_back);
      FillArrow(cr, width / 2, height - near, Points::Down, sensitive && can_go_on);
    } else {
      FillArrow(cr, near, height / 2, Points::Left, sensitive && can_go_back);
      FillArrow(cr, width - near, height / 2, Points::Right, sensitive && can_go_on);
    }
    // FALSE lets the drawing of the bar go on.
    return FALSE;
  });
}

// Every scroll bar, also those GTK makes for a scrolled window, is realized
// once before it draws; that is where it gets the arrows.
gboolean OnRealize(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
  // The first parameter of an emission is the object that emits the signal.
  GObject* widget = static_cast<GObject*>(g_value_get_object(&parameters[0]));
  // The data entry marks a bar that has its arrows; a bar realized a second time would otherwise
  // be connected, and painted, twice.
  if (GTK_IS_SCROLLBAR(widget) && !g_object_get_data(widget, "tavuno-stepper-arrows")) {
    g_object_set_data(widget, "tavuno-stepper-arrows", widget);
    g_signal_connect_after(widget, "draw", G_CALLBACK(DrawArrows), nullptr);
  }
  // Returning FALSE would remove the hook after the first widget.
  return TRUE;
}

}  // namespace

void DrawDesignStepperArrows() {
  // The static initializer runs once, so repeated calls add no second hook.
  static const gulong hook = g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET),
                                                        0, OnRealize, nullptr, nullptr);
  static_cast<void>(hook);
}

}  // namespace tavuno
