/*
 * Shows a caption inside an event box, which catches the clicks that a GtkLabel has no window of
 * its own to receive, and can keep the box as wide as the caption.
 */
#include "widgets/label.h"

#include "base/callback_guard.h"

namespace tavuno {
namespace {

gboolean Pressed(GtkWidget*, GdkEventButton* event, gpointer self) {
  return RunGuarded("pressed in a label", gboolean{FALSE}, [&]() -> gboolean {
    auto* label = static_cast<TLabel*>(self);
    // GTK reports a double click as two plain presses plus a GDK_2BUTTON_PRESS; the type test
    // drops the extra event, so OnClick runs twice, not three times.
    if (event->type == GDK_BUTTON_PRESS && event->button == 1 && label->OnClick) label->OnClick();
    return FALSE;
  });
}

}  // namespace

TLabel::TLabel(std::string name, Bounds bounds, const std::string& caption, const FontSpec& font,
               std::optional<Color> color)
    : TControl(std::move(name), gtk_event_box_new(), bounds),
      label_(gtk_label_new(caption.c_str())) {
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(Outer()), FALSE);
  gtk_label_set_xalign(GTK_LABEL(label_), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label_), 0.0f);
  gtk_widget_set_halign(label_, GTK_ALIGN_START);
  gtk_widget_set_valign(label_, GTK_ALIGN_START);
  gtk_container_add(GTK_CONTAINER(Outer()), label_);
  ApplyFont(label_, font);
  if (color) {
    StyleWidget(label_, "color", "color: " + CssColor(*color) + ";");
  }
  g_signal_connect(Outer(), "button-press-event", G_CALLBACK(Pressed), this);
}

std::string TLabel::Caption() const { return gtk_label_get_text(GTK_LABEL(label_)); }

void TLabel::SetCaption(const std::string& caption) {
  gtk_label_set_text(GTK_LABEL(label_), caption.c_str());
  if (sized_to_caption_) FitCaption();
}

void TLabel::SizeToCaption() {
  // The flag stays set, so each later SetCaption fits the width again.
  sized_to_caption_ = true;
  FitCaption();
}

void TLabel::FitCaption() {
  GtkRequisition wanted{};
  gtk_widget_get_preferred_size(label_, nullptr, &wanted);
  // Only the width follows the caption's natural size; the height stays as designed.
  gtk_widget_set_size_request(Outer(), wanted.width, BoundsRect().height);
}

}  // namespace tavuno
