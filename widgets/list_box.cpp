/*
 * Shows a flat list of texts in a GTK tree view and turns mouse and keyboard events on it into
 * callbacks. The exact texts live in items_ while store_ holds their displayable form; both keep
 * the same order, so a row number in the view is also an index into items_. A left press notes
 * that it began here, the release reports the click, and a handler can then ask ActivatedItem
 * which row was meant.
 */
#include "widgets/list_box.h"

#include <gdk/gdkkeysyms.h>

#include "base/callback_guard.h"
#include "base/display_text.h"

namespace tavuno {

TListBox::TListBox(std::string name, Bounds bounds, const FontSpec& font, int item_height)
    : TControl(std::move(name), NewDesignScrolledWindow(GTK_POLICY_AUTOMATIC), bounds),
      view_(gtk_tree_view_new()),
      store_(gtk_list_store_new(1, G_TYPE_STRING)) {
  GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
  gtk_cell_renderer_set_fixed_size(renderer, -1, item_height);
  GtkTreeViewColumn* column =
      gtk_tree_view_column_new_with_attributes("", renderer, "text", 0, nullptr);
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view_), column);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view_), FALSE);
  // Fixed-height mode demands fixed-size columns, so the sizing above has to be set before this
  // call.
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view_), TRUE);
  // Otherwise typing on the focused list would open GTK's search popup.
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view_), FALSE);
  gtk_tree_view_set_model(GTK_TREE_VIEW(view_), GTK_TREE_MODEL(store_));
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view_)),
                              GTK_SELECTION_SINGLE);
  gtk_container_add(GTK_CONTAINER(Outer()), view_);
  ApplyFont(view_, font);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(ButtonPressed), this);
  g_signal_connect_after(view_, "button-release-event", G_CALLBACK(ButtonReleased), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(KeyPressed), this);
  SetAccessibleName("习题列表");
}

void TListBox::Clear() { SetItems({}); }

// Appends to items_ and store_ together; adding to one alone would shift row numbers against
// Item().
void TListBox::Add(const std::string& text) {
  items_.push_back(text);
  GtkTreeIter iter;
  gtk_list_store_append(store_, &iter);
  gtk_list_store_set(store_, &iter, 0, DisplayText(text).c_str(), -1);
}

void TListBox::SetItems(std::vector<std::string> items) {
  // Filling a store that no view watches skips a relayout per row.
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  GtkTreeIter iter;
  for (const auto& text : items) {
    gtk_list_store_insert_with_values(store, &iter, -1, 0, DisplayText(text).c_str(), -1);
  }
  // Moved only after the loop has read the texts.
  items_ = std::move(items);
  gtk_tree_view_set_model(GTK_TREE_VIEW(view_), GTK_TREE_MODEL(store));
  // The view holds its own reference to its model and has just let go of the old one; this drops
  // the reference that store_ stood for. The old selection does not carry over to the new model.
  g_object_unref(store_);
  store_ = store;
}

bool TListBox::Selected(int index) const {
  if (index < 0 || index >= Count()) return false;
  GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
  bool selected =
      gtk_tree_selection_path_is_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view_)), path);
  gtk_tree_path_free(path);
  return selected;
}

int TListBox::ItemIndex() const {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view_)), &model,
                                       &iter)) {
    return -1;
  }
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  // The list is flat, so a path has a single index, the row number.
  int index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return index;
}

void TListBox::SelectAndShow(int index) {
  // An index out of range leaves the present selection and scroll position alone.
  if (index < 0 || index >= Count()) return;
  GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(view_), path, nullptr, FALSE);
  gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view_), path, nullptr, FALSE, 0, 0);
  gtk_tree_path_free(path);
}

void TListBox::ClearSelection() {
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view_));
  // With nothing selected the list also stays scrolled where it is.
  if (gtk_tree_selection_count_selected_rows(selection) == 0) return;
  gtk_tree_selection_unselect_all(selection);
  // The -1 keeps the horizontal position; 0 is the top of the rows.
  gtk_tree_view_scroll_to_point(GTK_TREE_VIEW(view_), -1, 0);
}

int TListBox::ItemAtPos(int x, int y) const {
  GtkTreePath* path = nullptr;
  // GTK expects x and y relative to the bin window, the one that rows are drawn in.
  if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view_), x, y, &path, nullptr, nullptr,
                                     nullptr)) {
    return -1;
  }
  int index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return index;
}

int TListBox::ItemUnderPointer() const {
  GdkWindow* rows = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view_));
  // The bin window exists only once the view is realized.
  if (!rows) return -1;
  int x = 0;
  int y = 0;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(rows));
  gdk_window_get_device_position(rows, gdk_seat_get_pointer(seat), &x, &y, nullptr);
  return ItemAtPos(x, y);
}

bool TListBox::ItemScreenCenter(int index, int& x, int& y) const {
  GdkWindow* rows = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view_));
  if (!rows || index < 0 || index >= Count()) return false;
  GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
  GdkRectangle cell;
  // With no column given, only the y and height of the cell are filled in, so x below is a fixed
  // 20 pixels from the left edge. With the origin at (100, 300) and a cell at y 40 of height 20,
  // the point is (120, 350).
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(view_), path, nullptr, &cell);
  gtk_tree_path_free(path);
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(rows, &origin_x, &origin_y);
  x = origin_x + 20;
  y = origin_y + cell.y + cell.height / 2;
  return true;
}

gboolean TListBox::ButtonPressed(GtkWidget*, GdkEventButton* event, gpointer self) {
  return RunGuarded("button pressed in a list box", gboolean{FALSE}, [&]() -> gboolean {
    auto* list = static_cast<TListBox*>(self);
    if (event->button != 1) return FALSE;
    if (event->type == GDK_BUTTON_PRESS) list->pressed_in_view_ = true;
    // GDK sends a second plain press before the double press, so a double click runs OnClick at
    // the first release, then OnDblClick, then OnClick again at the last release.
    if (event->type == GDK_2BUTTON_PRESS && list->OnDblClick) list->OnDblClick();
    return FALSE;
  });
}

// The click runs once the press has moved the selection, as a list's click
// does: the handler sees the item that was clicked as the selected one.
gboolean TListBox::ButtonReleased(GtkWidget*, GdkEventButton* event, gpointer self) {
  return RunGuarded("button released in a list box", gboolean{FALSE}, [&]() -> gboolean {
    auto* list = static_cast<TListBox*>(self);
    if (event->button != 1 || !list->pressed_in_view_) return FALSE;
    // Cleared before the handler runs, so that nothing the handler does can leave an old press
    // pending.
    list->pressed_in_view_ = false;
    if (list->OnClick) list->OnClick();
    return FALSE;
  });
}

gboolean TListBox::KeyPressed(GtkWidget*, GdkEventKey* event, gpointer self) {
  return RunGuarded("key pressed in a list box", gboolean{FALSE}, [&]() -> gboolean {
    auto* list = static_cast<TListBox*>(self);
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
    // Enter with Shift, Ctrl or Alt is left to others; Caps Lock and Num Lock are not in this mask
    // and do not matter.
    if (event->state & gtk_accelerator_get_default_mod_mask()) return FALSE;
    // While this is set, ActivatedItem answers with the selected row, since the pointer may rest
    // anywhere.
    list->entered_ = true;
    if (list->OnClick) list->OnClick();
    list->entered_ = false;
    // TRUE keeps the tree view from handling Enter as well.
    return TRUE;
  });
}

int TListBox::ActivatedItem() const { return entered_ ? ItemIndex() : ItemUnderPointer(); }

}  // namespace tavuno
