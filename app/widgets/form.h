#pragma once

#include <string>
#include <vector>

#include "app/widgets/control.h"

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

 protected:
  // Puts the control on the window. Controls that take focus are reached in
  // the order of their tab orders.
  void Place(TControl& control, bool visible);
  void FinishFocusOrder();

 private:
  static void OnRealize(GtkWidget* widget, gpointer);
  static void OnDestroy(GtkWidget* widget, gpointer self);

  GtkWidget* window_;
  GtkWidget* client_;
  std::vector<TControl*> controls_;
  bool destroyed_ = false;
};

}  // namespace tavuno
