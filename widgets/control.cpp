#include "widgets/control.h"

namespace tavuno {

namespace {

// The input windows GTK gives a widget without a window of its own (a
// button's event window, an entry's text area) hang below its parent's
// window; a cursor set there shows over the widget alone.
GdkWindow* PointerWindowOf(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return nullptr;
  if (gtk_widget_get_has_window(widget)) return window;
  for (GList* child = gdk_window_peek_children(window); child; child = child->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
    if (owner == widget) return GDK_WINDOW(child->data);
  }
  return nullptr;
}

}  // namespace

PangoFontDescription* MakeFontDescription(const FontSpec& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description,
                                    font.family.empty() ? kChineseFamilies : font.family.c_str());
  if (font.height < 0) {
    pango_font_description_set_absolute_size(description, -font.height * PANGO_SCALE);
  } else if (font.height > 0) {
    // A cell height holds the character height and the internal leading,
    // which is about a sixth of it for the fonts we use.
    pango_font_description_set_absolute_size(description, font.height * PANGO_SCALE * 6 / 7);
  } else {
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

bool TControl::Enabled() const { return gtk_widget_is_sensitive(outer_); }

void TControl::SetEnabled(bool enabled) { gtk_widget_set_sensitive(outer_, enabled); }

void TControl::SetHint(const std::string& text) {
  gtk_widget_set_tooltip_text(outer_, text.empty() ? nullptr : text.c_str());
}

std::string TControl::Hint() const {
  gchar* text = gtk_widget_get_tooltip_text(outer_);
  std::string hint = text ? text : "";
  g_free(text);
  return hint;
}

void TControl::GrabFocus() { gtk_widget_grab_focus(Inner()); }

bool TControl::HasFocus() const { return gtk_widget_has_focus(Inner()); }

void TControl::SetCursor(PointerShape shape) {
  cursor_ = shape;
  GtkWidget* target = GTK_IS_BUTTON(outer_) ? outer_ : Inner();
  if (gtk_widget_get_realized(target)) {
    ApplyCursor();
  } else {
    g_signal_connect_after(target, "realize", G_CALLBACK(&TControl::OnRealize), this);
  }
}

void TControl::OnRealize(GtkWidget*, gpointer self) { static_cast<TControl*>(self)->ApplyCursor(); }

void TControl::ApplyCursor() {
  if (cursor_ == PointerShape::Default) return;
  GtkWidget* widget = GTK_IS_BUTTON(outer_) ? outer_ : Inner();
  GdkWindow* target = PointerWindowOf(widget);
  if (!target) return;
  // GDK finds these in the cursor theme on X11 and Wayland alike.
  GdkCursor* cursor =
      gdk_cursor_new_for_display(gtk_widget_get_display(widget),
                                 cursor_ == PointerShape::Help ? GDK_QUESTION_ARROW : GDK_HAND2);
  gdk_window_set_cursor(target, cursor);
  if (cursor) g_object_unref(cursor);
}

void TControl::ApplyFont(GtkWidget* widget, const FontSpec& font) {
  StyleWidget(widget, "font", FontDeclarations(font));
}

void TControl::SetAccessibleName(const std::string& text) {
  atk_object_set_name(gtk_widget_get_accessible(Inner()), text.c_str());
}

}  // namespace tavuno
