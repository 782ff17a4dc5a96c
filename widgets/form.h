#pragma once

#include <functional>
#include <string>
#include <vector>

#include "widgets/control.h"

namespace tavuno {

// A top-level window of fixed client size whose controls stand at fixed
// positions. Controls may lie outside the client area: they keep their places
// and sizes but are never seen, and the window does not grow for them.
class TForm {
 public:
  TForm(const std::string& caption, Bounds bounds);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  GtkWindow* Window() const { return GTK_WINDOW(window_); }
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  void Show();
  // Lets the toolkit handle what is pending, then returns.
  static void ProcessMessages();

  // While a handler waits on the main loop the window goes on drawing, shows
  // the busy cursor and takes no clicks or keys. Escape is handed to
  // `on_escape`; closing the window to `on_close`, and the window then
  // closes once the wait is over. A second wait while one runs is refused
  // (false). Use BusyScope rather than these two.
  bool BeginBusy(std::function<void()> on_escape, std::function<void()> on_close);
  void EndBusy();
  bool Busy() const { return busy_; }
  // Closes the window as its close button does.
  void RequestClose();

 protected:
  // Puts the control on the window. Controls that take focus are reached in
  // the order of their tab orders. A control made on first need that is
  // hidden or outside the client area is made after the first frame.
  void Place(TControl& control, bool visible);
  void FinishFocusOrder();

 private:
  static void OnRealize(GtkWidget* widget, gpointer);
  static void OnDestroy(GtkWidget* widget, gpointer self);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent*, gpointer self);
  static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean CloseAfterWait(gpointer self);
  static gboolean OnFirstMap(GtkWidget* widget, GdkEvent*, gpointer self);
  static gboolean OnFirstDraw(GtkWidget* widget, cairo_t*, gpointer self);
  static gboolean BuildControlsOutOfSight(gpointer self);
  void PutOnClient(TControl& control);
  // Moves the window, whose frame is `size`, to where it lies wholly on the
  // screen, as near its designed place as it can.
  void PlaceOnScreen(int width, int height);
  void CoverWithBusyCursor();

  GtkWidget* window_;
  GtkWidget* client_;
  Bounds design_bounds_;
  std::vector<TControl*> controls_;
  bool destroyed_ = false;
  bool busy_ = false;
  bool close_asked_while_busy_ = false;
  // Closes the window once the handler that waited has returned.
  guint close_after_wait_ = 0;
  guint build_rest_ = 0;
  std::function<void()> on_escape_;
  std::function<void()> on_close_;
  // An input-only window over the whole client area: it shows the busy
  // cursor and takes the clicks meant for the controls.
  GdkWindow* busy_cover_ = nullptr;
};

// Keeps the window busy for the lifetime of the object.
class BusyScope {
 public:
  BusyScope(TForm& form, std::function<void()> on_escape, std::function<void()> on_close)
      : form_(form), began_(form_.BeginBusy(std::move(on_escape), std::move(on_close))) {}
  ~BusyScope() {
    if (began_) form_.EndBusy();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TForm& form_;
  bool began_;
};

}  // namespace tavuno
