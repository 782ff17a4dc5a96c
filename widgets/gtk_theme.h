#pragma once

#include <gtk/gtk.h>

namespace tavuno {

// GTK's own theme in its light variant, the design's default font, no
// animations and a title bar of GTK's own with a close button alone,
// whatever the desktop sets, now and whenever it changes them.
// `reload_theme` loads the theme even where its name is already set, as it
// must be when GTK took another one from the environment.
void KeepGtkOwnTheme(GtkSettings* settings, bool reload_theme);

}  // namespace tavuno
