#pragma once

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <string>

#include "tests/support/gui_helpers.h"
#include "widgets/control.h"

namespace tavuno::testing {

// Key and button events made in the program and handed to GTK as if the X
// server had sent them: the window's own handlers, input method and
// bindings see them, at a fraction of what driving the server costs.

inline void SendKey(GtkWidget* toplevel, guint keyval, guint state = 0) {
  guint16 keycode = 0;
  guint8 group = 0;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        keyval, &keys, &count)) {
    if (count > 0) {
      keycode = static_cast<guint16>(keys[0].keycode);
      group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
  }
  // The seat's keyboard, as the display system's own events carry it: GDK
  // on Wayland looks the keyboard up from the event.
  GdkDevice* keyboard =
      gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    gdk_event_set_device(event, keyboard);
    gdk_event_set_source_device(event, keyboard);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = state;
    event->key.keyval = keyval;
    event->key.hardware_keycode = keycode;
    event->key.group = group;
    const gunichar character = gdk_keyval_to_unicode(keyval);
    gchar text[8] = {};
    if (character && !(state & GDK_CONTROL_MASK)) g_unichar_to_utf8(character, text);
    event->key.string = g_strdup(text);
    event->key.length = static_cast<gint>(std::char_traits<char>::length(text));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// Each character of `text` as the key that gives it.
inline void SendText(GtkWidget* toplevel, const std::string& text) {
  for (const gchar* at = text.c_str(); *at; at = g_utf8_next_char(at)) {
    const gunichar character = g_utf8_get_char(at);
    if (character == '\n') {
      SendKey(toplevel, GDK_KEY_Return);
      continue;
    }
    const guint keyval = gdk_unicode_to_keyval(character);
    const bool upper = g_unichar_isupper(character);
    SendKey(toplevel, keyval, upper ? GDK_SHIFT_MASK : 0);
  }
}

inline GdkEvent* NewButtonEvent(GdkEventType type, GdkWindow* window, double x, double y,
                                guint button, guint state) {
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = x;
  event->button.y = y;
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(window, &origin_x, &origin_y);
  event->button.x_root = origin_x + x;
  event->button.y_root = origin_y + y;
  event->button.button = button;
  event->button.state = state;
  event->button.device =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  return event;
}

inline void SendButtonEvent(GdkEventType type, GdkWindow* window, double x, double y,
                            guint button = 1, guint state = 0) {
  GdkEvent* event = NewButtonEvent(type, window, x, y, button, state);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

inline void SendCrossing(GdkEventType type, GdkWindow* window, double x, double y) {
  GdkEvent* event = gdk_event_new(type);
  event->crossing.window = GDK_WINDOW(g_object_ref(window));
  event->crossing.time = GDK_CURRENT_TIME;
  event->crossing.x = x;
  event->crossing.y = y;
  event->crossing.mode = GDK_CROSSING_NORMAL;
  event->crossing.detail = GDK_NOTIFY_NONLINEAR;
  gdk_event_set_device(
      event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// A click, or with `clicks` 2 a double-click, at (`x`, `y`) of `window`.
inline void SendClick(GdkWindow* window, double x, double y, int clicks = 1) {
  SendButtonEvent(GDK_BUTTON_PRESS, window, x, y);
  SendButtonEvent(GDK_BUTTON_RELEASE, window, x, y);
  if (clicks < 2) return;
  SendButtonEvent(GDK_BUTTON_PRESS, window, x, y);
  SendButtonEvent(GDK_2BUTTON_PRESS, window, x, y);
  SendButtonEvent(GDK_BUTTON_RELEASE, window, x, y);
}

// A button clicks only for a pointer that came in over it.
inline void ClickButton(GtkWidget* button) {
  GdkWindow* window = InputWindowOf(button);
  const double x = testing::GtkAllocationOf(button).width / 2.0;
  const double y = testing::GtkAllocationOf(button).height / 2.0;
  SendCrossing(GDK_ENTER_NOTIFY, window, x, y);
  SendClick(window, x, y);
  SendCrossing(GDK_LEAVE_NOTIFY, window, x, y);
}

inline void SendScroll(GdkWindow* window, double x, double y, GdkScrollDirection direction,
                       guint state) {
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(window));
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.x = x;
  event->scroll.y = y;
  event->scroll.direction = direction;
  event->scroll.state = state;
  event->scroll.device =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace tavuno::testing
