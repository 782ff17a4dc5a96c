#include "widgets/label.h"

#include "base/callback_guard.h"

namespace tavuno {
namespace {

gboolean Pressed(GtkWidget*, GdkEventButton* event, gpointer self) {
  return RunGuarded("pressed in a label", gboolean{FALSE}, [&]() -> gboolean {
    auto* label = static_cast<TLabel*>(self);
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
  gtk_misc_set_alignment(GTK_MISC(label_), 0.0f, 0.0f);
  gtk_container_add(GTK_CONTAINER(Outer()), label_);
  ApplyFont(label_, font);
  if (color) {
    GdkColor gdk = ToGdkColor(*color);
    gtk_widget_modify_fg(label_, GTK_STATE_NORMAL, &gdk);
  }
  g_signal_connect(Outer(), "button-press-event", G_CALLBACK(Pressed), this);
}

std::string TLabel::Caption() const { return gtk_label_get_text(GTK_LABEL(label_)); }

void TLabel::SetCaption(const std::string& caption) {
  gtk_label_set_text(GTK_LABEL(label_), caption.c_str());
  if (sized_to_caption_) FitCaption();
}

void TLabel::SizeToCaption() {
  sized_to_caption_ = true;
  FitCaption();
}

void TLabel::FitCaption() {
  GtkRequisition wanted{};
  gtk_widget_size_request(label_, &wanted);
  gtk_widget_set_size_request(Outer(), wanted.width, BoundsRect().height);
}

}  // namespace tavuno
