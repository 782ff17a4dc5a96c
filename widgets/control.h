#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "widgets/colors.h"
#include "widgets/font.h"
#include "widgets/widget_style.h"

namespace tavuno {

struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

enum class PointerShape { Default, Help, Hand };

// One control of the window: the outer widget that the form places, its
// design name and bounds. The widget belongs to the form's widget tree.
class TControl {
 public:
  TControl(std::string name, GtkWidget* outer, Bounds bounds);
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const std::string& Name() const { return name_; }
  const Bounds& BoundsRect() const { return bounds_; }
  GtkWidget* Outer() const {
    if (!outer_) Build();
    return outer_;
  }
  // Whether its widgets are made yet: a control made on first need has
  // none until then.
  bool Built() const { return outer_ != nullptr; }
  // Called once a control made on first need has its widgets, before
  // anything else uses them.
  void WhenBuilt(std::function<void(TControl&)> placed) { when_built_ = std::move(placed); }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  void SetCursor(PointerShape shape);
  // The tooltip shown while the pointer rests on the control; empty: none.
  void SetHint(const std::string& text);
  std::string Hint() const;
  // Focus order within the window; -1 for controls that take no focus.
  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int order) { tab_order_ = order; }
  void GrabFocus();
  bool HasFocus() const;

  // The widget that takes focus, fonts and the accessible name.
  virtual GtkWidget* Inner() const { return outer_; }

 protected:
  // A control made on first need: `BuildOuter` makes its widgets when
  // something first asks for them. For controls the pupil cannot see at
  // start, whose widgets would only slow the first frame.
  TControl(std::string name, Bounds bounds);
  virtual GtkWidget* BuildOuter() const { return nullptr; }

  void ApplyFont(GtkWidget* widget, const FontSpec& font);
  void SetAccessibleName(const std::string& text);

 private:
  static void OnRealize(GtkWidget* widget, gpointer self);
  void ApplyCursor();
  void Build() const;
  void TakeOuter(GtkWidget* outer) const;

  std::string name_;
  mutable GtkWidget* outer_;
  std::function<void(TControl&)> when_built_;
  Bounds bounds_;
  bool visible_ = true;
  int tab_order_ = -1;
  PointerShape cursor_ = PointerShape::Default;
};

// The window where `widget`'s pointer events arrive: its own, or for a
// widget without one (a button, an entry) the input window GTK gives it
// below its parent's window; null before it is realized.
GdkWindow* InputWindowOf(GtkWidget* widget);

}  // namespace tavuno
