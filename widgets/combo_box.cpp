#include "widgets/combo_box.h"

namespace tavuno {

TComboBox::TComboBox(std::string name, Bounds bounds, const std::vector<std::string>& items,
                     const FontSpec& font)
    : TControl(std::move(name), gtk_combo_box_text_new_with_entry(), bounds) {
  for (const auto& item : items) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(Outer()), item.c_str());
  }
  if (!items.empty()) gtk_combo_box_set_active(GTK_COMBO_BOX(Outer()), 0);
  ApplyFont(Inner(), font);
}

GtkWidget* TComboBox::Inner() const { return gtk_bin_get_child(GTK_BIN(Outer())); }

std::string TComboBox::Text() const { return gtk_entry_get_text(GTK_ENTRY(Inner())); }

void TComboBox::SetText(const std::string& text) {
  gtk_entry_set_text(GTK_ENTRY(Inner()), text.c_str());
}

}  // namespace tavuno
