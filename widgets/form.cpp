#include "widgets/form.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "base/callback_guard.h"
#include "base/misuse.h"
#include "base/window_placement.h"
#include "widgets/gtk_theme.h"
#include "widgets/work_area.h"

namespace tavuno {

namespace {

// The style comes before the first window, which would make GTK's
// settings, and load a theme, of its own.
GtkWidget* NewStyledWindow() {
  UseDesignStyle();
  return gtk_window_new(GTK_WINDOW_TOPLEVEL);
}

}  // namespace

TForm::TForm(const std::string& caption, Bounds bounds)
    : window_(NewStyledWindow()),
      client_(gtk_layout_new(nullptr, nullptr)),
      design_bounds_(bounds) {
  gtk_window_set_title(GTK_WINDOW(window_), caption.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  PlaceOnScreen(bounds.width, bounds.height);
  // A layout does not ask for the room its children take, unlike a fixed
  // container, so the client area stays as designed.
  gtk_widget_set_size_request(client_, bounds.width, bounds.height);
  gtk_container_add(GTK_CONTAINER(window_), client_);
  // Closing the window destroys it long before this object goes; the
  // reference keeps the pointer valid until then.
  g_object_ref_sink(window_);
  g_signal_connect(window_, "realize", G_CALLBACK(OnRealize), nullptr);
  g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(OnFirstMap), this);
  g_signal_connect_after(window_, "draw", G_CALLBACK(OnFirstDraw), this);
  // Connected to the window itself, these run before the window hands a key
  // to the control that has the focus.
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKey), this);
}

TForm::~TForm() {
  if (busy_cover_) gdk_window_destroy(busy_cover_);
  if (close_after_wait_) g_source_remove(close_after_wait_);
  if (build_rest_) g_source_remove(build_rest_);
  g_signal_handlers_disconnect_by_data(window_, this);
  if (!destroyed_) gtk_widget_destroy(window_);
  g_object_unref(window_);
}

// Closing the window ends the program; nothing is saved or asked.
void TForm::OnDestroy(GtkWidget*, gpointer self) {
  RunGuarded("on destroy in the window", [&] {
    static_cast<TForm*>(self)->destroyed_ = true;
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

// Only moving and closing: no minimise, no maximise, no resize. A window
// manager on X11 takes these; on Wayland GTK draws the title bar itself, as
// the decoration layout above and the fixed size say.
void TForm::OnRealize(GtkWidget* widget, gpointer) {
  GdkWindow* window = gtk_widget_get_window(widget);
  gdk_window_set_functions(window, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(
      window, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
}

std::string TForm::Caption() const { return gtk_window_get_title(GTK_WINDOW(window_)); }

void TForm::SetCaption(const std::string& caption) {
  gtk_window_set_title(GTK_WINDOW(window_), caption.c_str());
}

void TForm::Place(TControl& control, bool visible) {
  controls_.push_back(&control);
  if (!visible) control.SetVisible(false);
  const Bounds& bounds = control.BoundsRect();
  const bool out_of_sight = !visible || bounds.left >= design_bounds_.width ||
                            bounds.top >= design_bounds_.height ||
                            bounds.left + bounds.width <= 0 || bounds.top + bounds.height <= 0;
  if (!control.Built() && out_of_sight) {
    // Made once the first frame is drawn, or when something needs it first.
    control.WhenBuilt([this](TControl& built) {
      PutOnClient(built);
      FinishFocusOrder();
    });
    return;
  }
  PutOnClient(control);
}

void TForm::PutOnClient(TControl& control) {
  const Bounds& bounds = control.BoundsRect();
  gtk_layout_put(GTK_LAYOUT(client_), control.Outer(), bounds.left, bounds.top);
  if (!control.Visible()) {
    gtk_widget_set_no_show_all(control.Outer(), TRUE);
    gtk_widget_hide(control.Outer());
  } else if (gtk_widget_get_visible(window_)) {
    gtk_widget_show_all(control.Outer());
  }
}

// The controls out of sight and GTK's own theme cost the first frame
// nothing: they come when the window has nothing else to do after it.
gboolean TForm::OnFirstDraw(GtkWidget* widget, cairo_t*, gpointer self) {
  return RunGuarded("on first draw in the window", gboolean{FALSE}, [&]() -> gboolean {
    auto* form = static_cast<TForm*>(self);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&TForm::OnFirstDraw),
                                         self);
    if (!form->build_rest_) {
      form->build_rest_ =
          g_idle_add_full(G_PRIORITY_LOW, &TForm::BuildControlsOutOfSight, self, nullptr);
    }
    return FALSE;
  });
}

gboolean TForm::BuildControlsOutOfSight(gpointer self) {
  RunGuarded("making the controls out of sight", [&] {
    auto* form = static_cast<TForm*>(self);
    form->build_rest_ = 0;
    // First, so that the controls made now take their style once.
    LoadGtkOwnTheme();
    for (TControl* control : form->controls_) control->Outer();
  });
  return G_SOURCE_REMOVE;
}

void TForm::FinishFocusOrder() {
  std::vector<TControl*> ordered;
  for (TControl* control : controls_) {
    if (control->TabOrder() >= 0 && control->Built()) ordered.push_back(control);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  GList* chain = nullptr;
  for (TControl* control : ordered) chain = g_list_append(chain, control->Outer());
  // GTK 3 keeps focus chains for containers like this one, deprecated but
  // with nothing in their place.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(client_), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
}

void TForm::Show() { gtk_widget_show_all(window_); }

void TForm::ProcessMessages() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// On X11 the window goes where this asks; on Wayland the compositor places
// every window and GTK lets the request go.
void TForm::PlaceOnScreen(int width, int height) {
  GdkScreen* screen = gtk_window_get_screen(GTK_WINDOW(window_));
  const ScreenPoint place =
      PlaceWindow({design_bounds_.left, design_bounds_.top, width, height},
                  WorkAreaAt(screen, design_bounds_.left, design_bounds_.top));
  gtk_window_move(GTK_WINDOW(window_), place.x, place.y);
}

// Only now is the window manager's frame known; the window is placed again
// with it when the frame would reach off the screen. (On Wayland the frame
// is GTK's own title bar and shadow, and the compositor places it.)
gboolean TForm::OnFirstMap(GtkWidget* widget, GdkEvent*, gpointer self) {
  return RunGuarded("on first map in the window", gboolean{FALSE}, [&]() -> gboolean {
    auto* form = static_cast<TForm*>(self);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(&TForm::OnFirstMap),
                                         self);
    GdkRectangle frame;
    gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
    if (frame.width > form->design_bounds_.width || frame.height > form->design_bounds_.height) {
      form->PlaceOnScreen(frame.width, frame.height);
    }
    return FALSE;
  });
}

bool TForm::BeginBusy(std::function<void()> on_escape, std::function<void()> on_close) {
  // The outer wait's Escape and close must stay with it.
  if (busy_) {
    RefuseMisuse("a wait began while the window was already waiting");
    return false;
  }
  busy_ = true;
  on_escape_ = std::move(on_escape);
  on_close_ = std::move(on_close);
  CoverWithBusyCursor();
  return true;
}

void TForm::EndBusy() {
  busy_ = false;
  on_escape_ = nullptr;
  on_close_ = nullptr;
  if (busy_cover_) {
    gdk_window_set_user_data(busy_cover_, nullptr);
    gdk_window_destroy(busy_cover_);
    busy_cover_ = nullptr;
  }
  if (close_asked_while_busy_ && !close_after_wait_) {
    close_asked_while_busy_ = false;
    // The handler goes on with its controls after the wait.
    close_after_wait_ = g_idle_add(&TForm::CloseAfterWait, this);
  }
}

gboolean TForm::CloseAfterWait(gpointer self) {
  return RunGuarded("close after wait in the window", gboolean{FALSE}, [&]() -> gboolean {
    auto* form = static_cast<TForm*>(self);
    form->close_after_wait_ = 0;
    if (!form->destroyed_) gtk_widget_destroy(form->window_);
    return FALSE;
  });
}

void TForm::RequestClose() {
  if (busy_) {
    close_asked_while_busy_ = true;
    if (on_close_) on_close_();
    return;
  }
  if (!destroyed_) gtk_widget_destroy(window_);
}

void TForm::CoverWithBusyCursor() {
  if (!gtk_widget_get_realized(window_) || busy_cover_) return;
  // Only the client area: where GTK draws the title bar itself (Wayland),
  // that lies in the same window, and its close button must still close.
  GtkAllocation client;
  gtk_widget_get_allocation(client_, &client);
  GdkWindowAttr attributes{};
  attributes.wclass = GDK_INPUT_ONLY;
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.x = client.x;
  attributes.y = client.y;
  attributes.width = client.width;
  attributes.height = client.height;
  attributes.event_mask =
      GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK;
  // GDK finds the watch in the cursor theme on X11 and Wayland alike.
  attributes.cursor = gdk_cursor_new_for_display(gtk_widget_get_display(window_), GDK_WATCH);
  const int with_cursor = attributes.cursor ? GDK_WA_CURSOR : 0;
  busy_cover_ = gdk_window_new(gtk_widget_get_window(window_), &attributes,
                               GDK_WA_X | GDK_WA_Y | with_cursor);
  if (attributes.cursor) g_object_unref(attributes.cursor);
  // The clicks it takes reach the window, which does nothing with them.
  gdk_window_set_user_data(busy_cover_, window_);
  gdk_window_show(busy_cover_);
}

gboolean TForm::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  return RunGuarded("on delete in the window", gboolean{FALSE}, [&]() -> gboolean {
    auto* form = static_cast<TForm*>(self);
    if (!form->busy_) return FALSE;
    form->RequestClose();
    return TRUE;
  });
}

gboolean TForm::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  return RunGuarded("on key in the window", gboolean{FALSE}, [&]() -> gboolean {
    auto* form = static_cast<TForm*>(self);
    if (!form->busy_) return FALSE;
    if (event->type == GDK_KEY_PRESS && event->keyval == GDK_KEY_Escape && form->on_escape_) {
      form->on_escape_();
    }
    return TRUE;
  });
}

}  // namespace tavuno
