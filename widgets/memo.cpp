/*
 * Keeps a memo's lines and copies them into a GTK text view that is built on first need. Text
 * flows one way, from lines_ to the view, and is replaced whole.
 */
#include "widgets/memo.h"

#include "base/display_text.h"

namespace tavuno {

TMemo::TMemo(std::string name, Bounds bounds, const std::vector<std::string>& lines, bool word_wrap)
    : TControl(std::move(name), bounds), word_wrap_(word_wrap) {
  lines_.Assign(lines);
}

GtkWidget* TMemo::BuildOuter() const {
  GtkWidget* scrolled = NewDesignScrolledWindow(GTK_POLICY_ALWAYS);
  view_ = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view_), word_wrap_ ? GTK_WRAP_WORD : GTK_WRAP_NONE);
  gtk_container_add(GTK_CONTAINER(scrolled), view_);
  ShowLines();
  return scrolled;
}

void TMemo::SetLines(std::vector<std::string> lines) {
  lines_.Assign(std::move(lines));
  // Until BuildOuter has run view_ is null; it will then fill the view from lines_ itself.
  if (Built()) ShowLines();
}

void TMemo::ShowLines() const {
  const std::string shown = ViewText(lines_.Lines());
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_)), shown.c_str(),
                           static_cast<gint>(shown.size()));
}

}  // namespace tavuno
