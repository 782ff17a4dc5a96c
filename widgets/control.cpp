/*
 * Holds what the controls share: size, visibility, hints, focus, fonts, colours and pointer shape.
 * Size, visibility and hints act on the outer widget, while focus and the accessible name go to
 * Inner(), which a subclass can override. A pointer shape set before the widget is realized is
 * stored and applied from the realize handler.
 */
#include "widgets/control.h"

namespace tavuno {

GdkColor ToGdkColor(Color color) {
  GdkColor gdk{};
  // Multiplying by 257 stretches 8 bits over the full 16-bit range: 0xFF becomes 65535 and 0x3C
  // becomes 15420.
  gdk.red = static_cast<guint16>(((color.rgb >> 16) & 0xFF) * 257);
  gdk.green = static_cast<guint16>(((color.rgb >> 8) & 0xFF) * 257);
  gdk.blue = static_cast<guint16>((color.rgb & 0xFF) * 257);
  return gdk;
}

// The caller owns the result and must free it, as ApplyFont does.
PangoFontDescription* MakeFontDescription(const FontSpec& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description,
                                    font.family.empty() ? kChineseFamilies : font.family.c_str());
  if (font.height < 0) {
    // A negative height is the character height itself, so -16 gives 16 pixels in Pango units.
    pango_font_description_set_absolute_size(description, -font.height * PANGO_SCALE);
  } else if (font.height > 0) {
    // A cell height holds the character height and the internal leading,
    // which is about a sixth of it for the fonts we use.
    pango_font_description_set_absolute_size(description, font.height * PANGO_SCALE * 6 / 7);
  } else {
    // Unlike the absolute sizes above, this one is in points and so follows the screen resolution.
    pango_font_description_set_size(description, 10 * PANGO_SCALE);
  }
  pango_font_description_set_weight(description,
                                    font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description,
                                   font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

TControl::TControl(std::string name, GtkWidget* outer, Bounds bounds)
    : name_(std::move(name)), outer_(outer), bounds_(bounds) {
  gtk_widget_set_name(outer_, name_.c_str());
  gtk_widget_set_size_request(outer_, bounds_.width, bounds_.height);
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  if (visible) {
    gtk_widget_show_all(outer_);
  } else {
    gtk_widget_hide(outer_);
  }
}

// This also depends on the parents, so it can be false after SetEnabled(true) if a container is
// disabled.
bool TControl::Enabled() const { return GTK_WIDGET_IS_SENSITIVE(outer_); }

void TControl::SetEnabled(bool enabled) { gtk_widget_set_sensitive(outer_, enabled); }

void TControl::SetHint(const std::string& text) {
  // A null text removes the tooltip.
  gtk_widget_set_tooltip_text(outer_, text.empty() ? nullptr : text.c_str());
}

std::string TControl::Hint() const {
  gchar* text = gtk_widget_get_tooltip_text(outer_);
  std::string hint = text ? text : "";
  // GTK returns a newly allocated copy, and g_free accepts null.
  g_free(text);
  return hint;
}

void TControl::GrabFocus() { gtk_widget_grab_focus(Inner()); }

bool TControl::HasFocus() const { return GTK_WIDGET_HAS_FOCUS(Inner()); }

void TControl::SetCursor(PointerShape shape) {
  cursor_ = shape;
  GtkWidget* target = GTK_IS_BUTTON(outer_) ? outer_ : Inner();
  if (GTK_WIDGET_REALIZED(target)) {
    ApplyCursor();
  } else {
    // The GDK windows exist only once the widget's own realize handler has run, so this one must
    // come after it.
    g_signal_connect_after(target, "realize", G_CALLBACK(&TControl::OnRealize), this);
  }
}

void TControl::OnRealize(GtkWidget*, gpointer self) { static_cast<TControl*>(self)->ApplyCursor(); }

void TControl::ApplyCursor() {
  if (cursor_ == PointerShape::Default) return;
  GdkCursor* cursor =
      gdk_cursor_new(cursor_ == PointerShape::Help ? GDK_QUESTION_ARROW : GDK_HAND2);
  // Buttons take their input through a window of their own above the widget,
  // and an entry through its text area.
  GdkWindow* target = GTK_IS_BUTTON(outer_)   ? GTK_BUTTON(outer_)->event_window
                      : GTK_IS_ENTRY(Inner()) ? GTK_ENTRY(Inner())->text_area
                                              : Inner()->window;
  if (target) gdk_window_set_cursor(target, cursor);
  // The window keeps its own reference to the cursor, so ours can be dropped.
  gdk_cursor_unref(cursor);
}

void TControl::ApplyFont(GtkWidget* widget, const FontSpec& font) {
  PangoFontDescription* description = MakeFontDescription(font);
  gtk_widget_modify_font(widget, description);
  pango_font_description_free(description);
}

void TControl::SetAccessibleName(const std::string& text) {
  atk_object_set_name(gtk_widget_get_accessible(Inner()), text.c_str());
}

}  // namespace tavuno
