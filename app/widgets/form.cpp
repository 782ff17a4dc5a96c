#include "app/widgets/form.h"

#include <algorithm>

namespace tavuno {

TForm::TForm(const std::string& caption, Bounds bounds)
    : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), client_(gtk_layout_new(nullptr, nullptr)) {
  // Controls without a font of their own, and the message boxes, show
  // Chinese too: name the Simplified Chinese face before the generic one.
  g_object_set(gtk_settings_get_default(), "gtk-font-name", kDefaultFontName, nullptr);
  gtk_window_set_title(GTK_WINDOW(window_), caption.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_move(GTK_WINDOW(window_), bounds.left, bounds.top);
  // A layout does not ask for the room its children take, unlike a fixed
  // container, so the client area stays as designed.
  gtk_widget_set_size_request(client_, bounds.width, bounds.height);
  gtk_container_add(GTK_CONTAINER(window_), client_);
  // Closing the window destroys it long before this object goes; the
  // reference keeps the pointer valid until then.
  g_object_ref_sink(window_);
  g_signal_connect(window_, "realize", G_CALLBACK(OnRealize), nullptr);
  g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
}

TForm::~TForm() {
  g_signal_handlers_disconnect_by_data(window_, this);
  if (!destroyed_) gtk_widget_destroy(window_);
  g_object_unref(window_);
}

// Closing the window ends the program; nothing is saved or asked.
void TForm::OnDestroy(GtkWidget*, gpointer self) {
  static_cast<TForm*>(self)->destroyed_ = true;
  if (gtk_main_level() > 0) gtk_main_quit();
}

// Only moving and closing: no minimise, no maximise, no resize.
void TForm::OnRealize(GtkWidget* widget, gpointer) {
  gdk_window_set_functions(widget->window,
                           static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(
      widget->window, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE |
                                                   GDK_DECOR_MENU));
}

std::string TForm::Caption() const { return gtk_window_get_title(GTK_WINDOW(window_)); }

void TForm::SetCaption(const std::string& caption) {
  gtk_window_set_title(GTK_WINDOW(window_), caption.c_str());
}

void TForm::Place(TControl& control, bool visible) {
  const Bounds& bounds = control.BoundsRect();
  gtk_layout_put(GTK_LAYOUT(client_), control.Outer(), bounds.left, bounds.top);
  if (!visible) {
    gtk_widget_set_no_show_all(control.Outer(), TRUE);
    control.SetVisible(false);
  }
  controls_.push_back(&control);
}

void TForm::FinishFocusOrder() {
  std::vector<TControl*> ordered;
  for (TControl* control : controls_) {
    if (control->TabOrder() >= 0) ordered.push_back(control);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  GList* chain = nullptr;
  for (TControl* control : ordered) chain = g_list_append(chain, control->Outer());
  gtk_container_set_focus_chain(GTK_CONTAINER(client_), chain);
  g_list_free(chain);
}

void TForm::Show() { gtk_widget_show_all(window_); }

void TForm::ProcessMessages() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace tavuno
