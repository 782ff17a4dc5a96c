#pragma once

#include <gtk/gtk.h>

namespace tavuno {

// GTK's own theme in its light variant, the design's default font, no
// animations and a title bar of GTK's own with a close button alone,
// whatever the desktop sets, now and whenever it changes them.
// `reload_theme` loads the theme even where its name is already set, as it
// must be when GTK took another one from the environment.
void KeepGtkOwnTheme(GtkSettings* settings, bool reload_theme);

// The toolkit's settings, made under an empty theme: GTK's own theme costs
// the start a fifth of its work to parse, and the design's sheet alone
// decides the main window's look. Until `LoadGtkOwnTheme`, KeepGtkOwnTheme
// keeps the empty one.
GtkSettings* SettingsUnderStartTheme();
// GTK's own theme, for what the sheet leaves to it: message boxes, menus,
// title bars drawn by GTK. Loaded once; later calls do nothing.
void LoadGtkOwnTheme();
bool GtksOwnThemeIsLoaded();

}  // namespace tavuno
