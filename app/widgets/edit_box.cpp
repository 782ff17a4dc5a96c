#include "app/widgets/edit_box.h"

#include <gdk/gdkkeysyms.h>

#include "app/display_text.h"

namespace tavuno {
namespace {

bool IsCharacterKey(const GdkEventKey* event) {
  if (event->keyval == GDK_Return || event->keyval == GDK_KP_Enter) return true;
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return false;
  return gdk_keyval_to_unicode(event->keyval) != 0;
}

gboolean KeyPressed(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* edit = static_cast<TEdit*>(self);
  if (IsCharacterKey(event) && edit->OnKeyPress) edit->OnKeyPress();
  return FALSE;
}

}  // namespace

void TEdit::Changed(GtkEditable*, gpointer self) {
  auto* edit = static_cast<TEdit*>(self);
  if (!edit->setting_text_) edit->raw_text_.reset();
  if (edit->OnChange) edit->OnChange();
}

TEdit::TEdit(std::string name, Bounds bounds, const std::string& text, const FontSpec& font)
    : TControl(std::move(name), gtk_entry_new(), bounds) {
  gtk_entry_set_text(GTK_ENTRY(Outer()), text.c_str());
  ApplyFont(Outer(), font);
  g_signal_connect(Outer(), "key-press-event", G_CALLBACK(KeyPressed), this);
  g_signal_connect(Outer(), "changed", G_CALLBACK(Changed), this);
}

std::string TEdit::Text() const {
  return raw_text_ ? *raw_text_ : std::string(gtk_entry_get_text(GTK_ENTRY(Outer())));
}

void TEdit::SetText(const std::string& text) {
  setting_text_ = true;
  gtk_entry_set_text(GTK_ENTRY(Outer()), DisplayText(text).c_str());
  setting_text_ = false;
  if (IsDisplayable(text)) {
    raw_text_.reset();
  } else {
    raw_text_ = text;
  }
}

}  // namespace tavuno
