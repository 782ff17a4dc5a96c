/*
 * Carries the behaviour the controls share, over one outer GTK widget. That widget either comes
 * with the constructor or is made by BuildOuter when Outer() first needs it; both ways pass
 * through TakeOuter, which names it and requests its size. Setting visibility leaves an unbuilt
 * control unbuilt, while the enabled state, hint and cursor build it. A cursor needs a GDK window,
 * so one chosen before realization waits for the "realize" signal.
 */
#include "widgets/control.h"

#include <stdexcept>

namespace tavuno {

GdkWindow* InputWindowOf(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return nullptr;
  if (gtk_widget_get_has_window(widget)) return window;
  // For a widget without its own window, GTK returns the parent's. Its input window is a child of
  // that one, found by the user data GTK sets to the owning widget.
  for (GList* child = gdk_window_peek_children(window); child; child = child->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
    if (owner == widget) return GDK_WINDOW(child->data);
  }
  return nullptr;
}

TControl::TControl(std::string name, GtkWidget* outer, Bounds bounds)
    : name_(std::move(name)), outer_(nullptr), bounds_(bounds) {
  TakeOuter(outer);
}

TControl::TControl(std::string name, Bounds bounds)
    : name_(std::move(name)), outer_(nullptr), bounds_(bounds) {}

void TControl::TakeOuter(GtkWidget* outer) const {
  outer_ = outer;
  gtk_widget_set_name(outer_, name_.c_str());
  gtk_widget_set_size_request(outer_, bounds_.width, bounds_.height);
}

void TControl::Build() const {
  GtkWidget* outer = BuildOuter();
  if (!outer) throw std::logic_error("the control " + name_ + " has no widgets to make");
  // This must come before the callback: once outer_ is set, the callback can call Outer() without
  // entering Build again.
  TakeOuter(outer);
  if (when_built_) when_built_(const_cast<TControl&>(*this));
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  // Before the widgets exist only the flag changes; calling Outer() here would build them early.
  if (!Built()) return;
  if (visible) {
    gtk_widget_show_all(outer_);
  } else {
    gtk_widget_hide(outer_);
  }
}

bool TControl::Enabled() const { return gtk_widget_is_sensitive(Outer()); }

void TControl::SetEnabled(bool enabled) { gtk_widget_set_sensitive(Outer(), enabled); }

void TControl::SetHint(const std::string& text) {
  gtk_widget_set_tooltip_text(Outer(), text.empty() ? nullptr : text.c_str());
}

std::string TControl::Hint() const {
  gchar* text = gtk_widget_get_tooltip_text(Outer());
  std::string hint = text ? text : "";
  g_free(text);
  return hint;
}

void TControl::GrabFocus() { gtk_widget_grab_focus(Inner()); }

bool TControl::HasFocus() const { return gtk_widget_has_focus(Inner()); }

void TControl::SetCursor(PointerShape shape) {
  cursor_ = shape;
  GtkWidget* target = GTK_IS_BUTTON(Outer()) ? Outer() : Inner();
  if (gtk_widget_get_realized(target)) {
    ApplyCursor();
  } else {
    g_signal_connect_after(target, "realize", G_CALLBACK(&TControl::OnRealize), this);
  }
}

void TControl::OnRealize(GtkWidget*, gpointer self) { static_cast<TControl*>(self)->ApplyCursor(); }

void TControl::ApplyCursor() {
  if (cursor_ == PointerShape::Default) return;
  GtkWidget* widget = GTK_IS_BUTTON(Outer()) ? Outer() : Inner();
  GdkWindow* target = InputWindowOf(widget);
  if (!target) return;
  // GDK finds these in the cursor theme on X11 and Wayland alike.
  GdkCursor* cursor =
      gdk_cursor_new_for_display(gtk_widget_get_display(widget),
                                 cursor_ == PointerShape::Help ? GDK_QUESTION_ARROW : GDK_HAND2);
  gdk_window_set_cursor(target, cursor);
  // The GDK window keeps its own reference, so this one is dropped.
  if (cursor) g_object_unref(cursor);
}

void TControl::ApplyFont(GtkWidget* widget, const FontSpec& font) {
  StyleWidget(widget, "font", FontDeclarations(font));
}

void TControl::SetAccessibleName(const std::string& text) {
  atk_object_set_name(gtk_widget_get_accessible(Inner()), text.c_str());
}

}  // namespace tavuno
