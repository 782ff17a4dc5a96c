#pragma once

#include <gtk/gtk.h>

#include <string>

#include "widgets/colors.h"
#include "widgets/font.h"

namespace tavuno {

// The look of the window is ours, not the desktop theme's: GTK's own theme
// under one style sheet of the design, and each control's font and colours
// on top, all above whatever the user's gtk.css says.

// The CSS declarations that give `font`.
std::string FontDeclarations(const FontSpec& font);
// `color` as CSS writes it, "#rrggbb".
std::string CssColor(Color color);
// The design's style sheet for every widget of the program.
const std::string& DesignStyleSheet();

// Loads the design's style sheet for the default screen, once.
void UseDesignStyle();
// Gives `widget` alone the CSS `declarations` for `aspect` ("font", "color",
// ...), in place of what it had for that aspect; empty takes it away.
void StyleWidget(GtkWidget* widget, const char* aspect, const std::string& declarations);

// The same for a font that Pango's description names ("Sans Bold 12").
void StyleWidgetFont(GtkWidget* widget, const char* pango_description);

void SetSourceColor(cairo_t* cr, Color color);

// A scrolled window in the design's sunken frame, with scroll bars that
// take their room rather than float over the content.
GtkWidget* NewDesignScrolledWindow(GtkPolicyType policy);

}  // namespace tavuno
