/*
 * Puts a GTK push button behind the control interface: a user's press and Click() both emit
 * "clicked", whose handler runs OnClick, while the caption, font and text colour go to the label
 * child and the face colour to the button itself.
 */
#include "widgets/button.h"

#include "base/callback_guard.h"

namespace tavuno {
namespace {

void Clicked(GtkButton*, gpointer self) {
  RunGuarded("clicked in a button", [&] {
    auto* button = static_cast<TButton*>(self);
    // OnClick is read at each click, so it may be set or replaced after construction.
    if (button->OnClick) button->OnClick();
  });
}

}  // namespace

TButton::TButton(std::string name, Bounds bounds, const std::string& caption, const FontSpec& font)
    : TControl(std::move(name), gtk_button_new_with_label(caption.c_str()), bounds) {
  ApplyFont(Label(), font);
  g_signal_connect(Outer(), "clicked", G_CALLBACK(Clicked), this);
}

GtkWidget* TButton::Label() const { return gtk_bin_get_child(GTK_BIN(Outer())); }

std::string TButton::Caption() const { return gtk_label_get_text(GTK_LABEL(Label())); }

void TButton::SetCaption(const std::string& caption) {
  gtk_label_set_text(GTK_LABEL(Label()), caption.c_str());
}

void TButton::SetFaceColor(Color color) {
  StyleWidget(Outer(), "face", "background-color: " + CssColor(color) + ";");
}

void TButton::SetTextColor(Color color) {
  StyleWidget(Label(), "color", "color: " + CssColor(color) + ";");
}

void TButton::Click() { gtk_button_clicked(GTK_BUTTON(Outer())); }

}  // namespace tavuno
