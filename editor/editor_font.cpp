#include "editor/editor_font.h"

namespace tavuno {

// The caller owns the result and frees it with cairo_font_options_destroy.
cairo_font_options_t* AliasedFontOptions() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  return options;
}

void KeepTextAliased(GtkTextView* view) {
  // Every Pango context the widget makes, its text layout's among them,
  // takes the widget's font options, and keeps them when the style changes.
  cairo_font_options_t* options = AliasedFontOptions();
  gtk_widget_set_font_options(GTK_WIDGET(view), options);
  cairo_font_options_destroy(options);
}

}  // namespace tavuno
