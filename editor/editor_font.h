#pragma once

#include <gtk/gtk.h>

namespace tavuno {

// Font options that draw glyphs without anti-aliasing.
cairo_font_options_t* AliasedFontOptions();

// Keeps the text view's layout drawing without anti-aliasing, also after
// the widget's style changes (which gives the layout new Pango contexts).
void KeepTextAliased(GtkTextView* view);

}  // namespace tavuno
