#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// From gdkx.h, which cannot be included here: X11's headers define Button1
// to Button5 as macros, the very names of the window's buttons.
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

namespace tavuno::testing {

// Lets the toolkit draw and handle what is pending, also what X sends back
// within `settle`.
inline void PumpEvents(std::chrono::milliseconds settle = std::chrono::milliseconds(50)) {
  const auto until = std::chrono::steady_clock::now() + settle;
  do {
    gdk_display_flush(gdk_display_get_default());
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < until);
}

// Saves the whole screen as a PNG for a person to look at.
inline void SaveScreenshot(const std::string& path) {
  PumpEvents(std::chrono::milliseconds(200));
  std::string command = "import -window root '" + path + "' 2>/dev/null";
  [[maybe_unused]] int ignored = std::system(command.c_str());
}

// Runs xdotool with the given arguments and waits for it.
inline int Xdotool(const std::string& arguments) {
  std::string command = "xdotool " + arguments;
  return std::system(command.c_str());
}

// The X window id of a realized widget, for xdotool.
inline std::string XWindowId(GtkWidget* widget) {
  return std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(widget)));
}

inline GtkAllocation GtkAllocationOf(GtkWidget* widget) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  return allocation;
}

// Gives the window the keyboard focus, as a click on its title bar would.
// Where character `index` (bytes) of `line` of a text view stands on the X
// screen: the middle of its box.
inline void ScreenPointOfCharacter(GtkTextView* view, int line, int index, int& x, int& y) {
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line_index(gtk_text_view_get_buffer(view), &at, line, index);
  GdkRectangle place;
  gtk_text_view_get_iter_location(view, &at, &place);
  gtk_text_view_buffer_to_window_coords(view, GTK_TEXT_WINDOW_TEXT, place.x + place.width / 2,
                                        place.y + place.height / 2, &x, &y);
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(gtk_text_view_get_window(view, GTK_TEXT_WINDOW_TEXT), &origin_x, &origin_y);
  x += origin_x;
  y += origin_y;
}

// The text of the tooltip that shows now, or empty.
inline std::string ShownTooltip() {
  std::string text;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    if (!gtk_widget_get_mapped(window) ||
        std::string(G_OBJECT_TYPE_NAME(window)) != "GtkTooltipWindow") {
      continue;
    }
    std::vector<GtkWidget*> pending = {window};
    while (!pending.empty()) {
      GtkWidget* widget = pending.back();
      pending.pop_back();
      if (GTK_IS_LABEL(widget)) text += gtk_label_get_text(GTK_LABEL(widget));
      if (!GTK_IS_CONTAINER(widget)) continue;
      GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
      for (GList* child = children; child; child = child->next) {
        pending.push_back(GTK_WIDGET(child->data));
      }
      g_list_free(children);
    }
  }
  g_list_free(windows);
  return text;
}

inline void FocusWindow(GtkWindow* window) {
  gtk_window_present(window);
  Xdotool("windowfocus --sync " + XWindowId(GTK_WIDGET(window)));
}

}  // namespace tavuno::testing
