#include "widgets/combo_box.h"

#include "base/callback_guard.h"

namespace tavuno {
namespace {

// The design's arrow is a solid black triangle, 17 pixels across and 9
// down, in the middle of the button; GTK 3's style sheets can only show an
// icon from the icon theme there, which the sheet hides.
gboolean DrawArrow(GtkWidget* button, cairo_t* cr, gpointer) {
  return RunGuarded("draw in a combo box's button", gboolean{FALSE}, [&]() -> gboolean {
    const double middle_x = gtk_widget_get_allocated_width(button) / 2.0;
    const double top = (gtk_widget_get_allocated_height(button) - 9) / 2;
    const bool sensitive = gtk_widget_is_sensitive(button);
    cairo_set_source_rgb(cr, sensitive ? 0.0 : 0x9e / 255.0, sensitive ? 0.0 : 0x9a / 255.0,
                         sensitive ? 0.0 : 0x91 / 255.0);
    cairo_move_to(cr, middle_x - 8.5, top);
    cairo_line_to(cr, middle_x + 8.5, top);
    cairo_line_to(cr, middle_x, top + 8.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    return FALSE;
  });
}

// The toggle button is the combo box's own, inside its private box.
void FindArrowButton(GtkWidget* widget, gpointer found) {
  if (GTK_IS_TOGGLE_BUTTON(widget)) {
    *static_cast<GtkWidget**>(found) = widget;
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), FindArrowButton, found);
  }
}

}  // namespace

TComboBox::TComboBox(std::string name, Bounds bounds, const std::vector<std::string>& items,
                     const FontSpec& font)
    : TControl(std::move(name), gtk_combo_box_text_new_with_entry(), bounds) {
  for (const auto& item : items) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(Outer()), item.c_str());
  }
  if (!items.empty()) gtk_combo_box_set_active(GTK_COMBO_BOX(Outer()), 0);
  ApplyFont(Inner(), font);
  // An entry asks for room for about twenty characters, which would push
  // the box past its rectangle; it takes what the arrow leaves.
  gtk_entry_set_width_chars(GTK_ENTRY(Inner()), 0);
  GtkWidget* button = nullptr;
  gtk_container_forall(GTK_CONTAINER(Outer()), FindArrowButton, &button);
  if (button) g_signal_connect_after(button, "draw", G_CALLBACK(DrawArrow), nullptr);
}

GtkWidget* TComboBox::Inner() const { return gtk_bin_get_child(GTK_BIN(Outer())); }

std::string TComboBox::Text() const { return gtk_entry_get_text(GTK_ENTRY(Inner())); }

void TComboBox::SetText(const std::string& text) {
  gtk_entry_set_text(GTK_ENTRY(Inner()), text.c_str());
}

}  // namespace tavuno
