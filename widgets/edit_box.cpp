/*
 * Wraps a GTK entry so that its owner hears of keys before their characters arrive and can read
 * back text the entry cannot show. Key presses and insertions both end in OnKeyPress, while
 * Changed drops the raw copy once the contents change by other means than SetText. Text() prefers
 * the text being played as keys, then the raw copy, then the entry itself.
 */
#include "widgets/edit_box.h"

#include <gdk/gdkkeysyms.h>

#include "base/callback_guard.h"
#include "base/display_text.h"

namespace tavuno {
namespace {

// Enter is tested before the modifiers, so Ctrl+Enter still counts while Ctrl+C does not. Arrow
// keys and the like map to no character and give 0.
bool IsCharacterKey(const GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) return true;
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return false;
  return gdk_keyval_to_unicode(event->keyval) != 0;
}

gboolean KeyPressed(GtkWidget*, GdkEventKey* event, gpointer self) {
  return RunGuarded("key pressed in an edit box", gboolean{FALSE}, [&]() -> gboolean {
    auto* edit = static_cast<TEdit*>(self);
    if (IsCharacterKey(event) && edit->OnKeyPress) edit->OnKeyPress();
    return FALSE;
  });
}

}  // namespace

void TEdit::Changed(GtkEditable*, gpointer self) {
  RunGuarded("changed in an edit box", [&] {
    auto* edit = static_cast<TEdit*>(self);
    if (!edit->setting_text_) edit->raw_text_.reset();
    if (edit->OnChange) edit->OnChange();
  });
}

TEdit::TEdit(std::string name, Bounds bounds, const std::string& text, const FontSpec& font)
    : TControl(std::move(name), gtk_entry_new(), bounds) {
  // Set before the signals are connected, so the first text raises none of the handlers below.
  gtk_entry_set_text(GTK_ENTRY(Outer()), text.c_str());
  ApplyFont(Outer(), font);
  g_signal_connect(Outer(), "key-press-event", G_CALLBACK(KeyPressed), this);
  g_signal_connect(Outer(), "changed", G_CALLBACK(Changed), this);
  // What an input method commits reaches the box as one insertion; after
  // the box's own handler the text is in and `position` stands past it.
  g_signal_connect_after(Outer(), "insert-text", G_CALLBACK(Inserted), this);
}

void TEdit::Inserted(GtkEditable*, gchar* inserted, gint length, gint* position, gpointer self) {
  RunGuarded("text inserted in an edit box", [&] {
    auto* edit = static_cast<TEdit*>(self);
    if (edit->setting_text_ || !edit->OnKeyPress || !inserted || length <= 0) return;
    const std::string text(inserted, static_cast<std::size_t>(length));
    const std::string after = gtk_entry_get_text(GTK_ENTRY(edit->Outer()));
    const glong committed = g_utf8_strlen(text.c_str(), -1);
    const int cursor = *position;
    // GTK counts the position in characters but substr counts bytes, hence the conversion. With
    // "xy" committed into "abd" after "ab", cursor is 4 and committed is 2, so head is "ab" and
    // tail is "d"; the handler sees "abd", then "abxd".
    const std::size_t end =
        static_cast<std::size_t>(g_utf8_offset_to_pointer(after.c_str(), cursor) - after.c_str());
    const std::size_t begin = static_cast<std::size_t>(
        g_utf8_offset_to_pointer(after.c_str(), std::max<glong>(cursor - committed, 0)) -
        after.c_str());
    const std::string head = after.substr(0, begin);
    const std::string tail = after.substr(end);
    const char* next = text.c_str();
    for (glong k = 0; k < committed; ++k) {
      edit->key_text_ =
          head + std::string(text.c_str(), static_cast<std::size_t>(next - text.c_str())) + tail;
      edit->OnKeyPress();
      next = g_utf8_next_char(next);
    }
    edit->key_text_.reset();
  });
}

std::string TEdit::Text() const {
  if (key_text_) return *key_text_;
  return raw_text_ ? *raw_text_ : std::string(gtk_entry_get_text(GTK_ENTRY(Outer())));
}

void TEdit::SetText(const std::string& text) {
  // While this is set, Inserted returns at once, so text the program sets is not played as keys.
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
