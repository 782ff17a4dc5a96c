/*
 * Renders a form's window once into a memory image at construction, so later pixel reads all see
 * that one moment, whatever the window does afterwards.
 */
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "tests/support/gui_helpers.h"
#include "window/unit1.h"

namespace tavuno::testing {

// The client area drawn into an image, as it would show on the screen.
class DrawnClientArea {
 public:
  explicit DrawnClientArea(TForm1& form) {
    // The window paints the face colour under the controls.
    GtkWidget* window = GTK_WIDGET(form.Window());
    const GtkAllocation client = testing::GtkAllocationOf(gtk_bin_get_child(GTK_BIN(window)));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.width, client.height);
    cairo_t* cr = cairo_create(surface_);
    // Brings the child's corner to the image's origin: with the child at (0, 30), window point (5,
    // 40) lands on pixel (5, 10).
    cairo_translate(cr, -client.x, -client.y);
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }
  ~DrawnClientArea() { cairo_surface_destroy(surface_); }
  DrawnClientArea(const DrawnClientArea&) = delete;
  DrawnClientArea& operator=(const DrawnClientArea&) = delete;

  std::uint32_t At(int x, int y) const {
    // The stride counts bytes, so the row is found before the cast to 32-bit pixels.
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    // RGB24 leaves the top byte undefined; the mask keeps 0xRRGGBB.
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
  }
  // Matches exactly, so blended edge pixels don't count; an empty area gives false.
  bool Shows(const Bounds& area, std::uint32_t rgb) const {
    for (int y = area.top; y < area.top + area.height; ++y) {
      for (int x = area.left; x < area.left + area.width; ++x) {
        if (At(x, y) == rgb) return true;
      }
    }
    return false;
  }

 private:
  cairo_surface_t* surface_;
};

}  // namespace tavuno::testing
