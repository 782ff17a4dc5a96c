#pragma once

#include <gtk/gtk.h>

namespace tavuno {

// Font options that draw glyphs without anti-aliasing.
cairo_font_options_t* AliasedFontOptions();

// Keeps the text view's text drawing without anti-aliasing, also after the
// widget's style changes.
void KeepTextAliased(GtkTextView* view);

}  // namespace tavuno
