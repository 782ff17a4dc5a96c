#pragma once

#include <functional>
#include <string>
#include <vector>

#include "widgets/control.h"

namespace tavuno {

// A single-selection list of texts in a scrolled tree view. Every row has
// the same height, so the view lays out thousands of rows at once.
class TListBox : public TControl {
 public:
  TListBox(std::string name, Bounds bounds, const FontSpec& font, int item_height);

  void Clear();
  void Add(const std::string& text);
  // Replaces every item at once; far cheaper than many Add calls.
  void SetItems(std::vector<std::string> items);
  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::string>& Items() const { return items_; }
  // The item's text byte for byte, as added.
  const std::string& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  bool Selected(int index) const;
  // -1 when nothing is selected.
  int ItemIndex() const;
  // Selects the item, makes it the current one and scrolls it into view.
  void SelectAndShow(int index);
  // Drops the selection and scrolls back to the first item.
  void ClearSelection();
  // The item under the mouse pointer now, or -1.
  int ItemUnderPointer() const;
  // The item a click is for: the one under the pointer, except while the
  // click handler runs for Enter, when it is the selected one. -1 for none.
  int ActivatedItem() const;
  // The item at a point in the list's own coordinates, or -1.
  int ItemAtPos(int x, int y) const;
  // Where item `index` is drawn, in the coordinates of the X screen: the
  // middle of its row. For tests that click with the real pointer.
  bool ItemScreenCenter(int index, int& x, int& y) const;

  GtkWidget* Inner() const override { return view_; }

  // A click, or Enter on the focused list. Up and Down only move the
  // selection, so that a stray key never loads anything.
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

 private:
  static gboolean ButtonPressed(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean ButtonReleased(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean KeyPressed(GtkWidget*, GdkEventKey* event, gpointer self);

  GtkWidget* view_;
  GtkListStore* store_;
  // The exact bytes of each item; the view shows them made valid UTF-8.
  std::vector<std::string> items_;
  bool pressed_in_view_ = false;
  bool entered_ = false;
};

}  // namespace tavuno
