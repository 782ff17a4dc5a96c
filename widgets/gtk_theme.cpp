#include "widgets/gtk_theme.h"

#include <initializer_list>

#include "widgets/font.h"

namespace tavuno {
namespace {

constexpr const char* kThemeName = "Adwaita";
constexpr const char* kTitleBarButtons = ":close";
constexpr const char* kStartThemeName = "TavunoStart";

// Whether GTK's own theme still waits for the first frame.
bool theme_waits = false;

bool StringSettingIs(GtkSettings* settings, const char* name, const char* value) {
  gchar* current = nullptr;
  g_object_get(settings, name, &current, nullptr);
  const bool same = g_strcmp0(current, value) == 0;
  g_free(current);
  return same;
}

// Every set of a theme property makes GTK parse the whole theme again, even
// to the value it already has, and the first window has parsed it once
// already: only what differs is set, one property at a time.
void SetWhatDiffers(GtkSettings* settings, bool reload_theme = false) {
  const struct {
    const char* name;
    const char* value;
  } wanted[] = {{"gtk-font-name", kDefaultFontName},
                {"gtk-theme-name", kThemeName},
                {"gtk-decoration-layout", kTitleBarButtons}};
  for (const auto& setting : wanted) {
    const bool theme = g_strcmp0(setting.name, "gtk-theme-name") == 0;
    if (theme && theme_waits) continue;
    if ((theme && reload_theme) || !StringSettingIs(settings, setting.name, setting.value)) {
      g_object_set(settings, setting.name, setting.value, nullptr);
    }
  }
  for (const char* unwanted : {"gtk-application-prefer-dark-theme", "gtk-enable-animations"}) {
    gboolean on = FALSE;
    g_object_get(settings, unwanted, &on, nullptr);
    if (on) g_object_set(settings, unwanted, FALSE, nullptr);
  }
}

void OnSettingChanged(GtkSettings* settings, GParamSpec*, gpointer) { SetWhatDiffers(settings); }

}  // namespace

}  // namespace tavuno

// Made by glib-compile-resources, compiled as C++.
void tavuno_start_theme_register_resource();

namespace tavuno {

GtkSettings* SettingsUnderStartTheme() {
  static GtkSettings* const settings = [] {
    tavuno_start_theme_register_resource();
    // GTK takes a theme named by GTK_THEME before its settings; this one it
    // finds among the program's resources. Nothing else of ours ever sees
    // the variable, nor the programs we start.
    g_setenv("GTK_THEME", kStartThemeName, TRUE);
    GtkSettings* made = gtk_settings_get_default();
    g_unsetenv("GTK_THEME");
    theme_waits = true;
    return made;
  }();
  return settings;
}

void LoadGtkOwnTheme() {
  if (!theme_waits) return;
  theme_waits = false;
  KeepGtkOwnTheme(gtk_settings_get_default(), true);
}

bool GtksOwnThemeIsLoaded() { return !theme_waits; }

void KeepGtkOwnTheme(GtkSettings* settings, bool reload_theme) {
  if (!settings) return;
  static const char* const kWatched = "tavuno-keeps-gtk-own-theme";
  SetWhatDiffers(settings, reload_theme);
  if (g_object_get_data(G_OBJECT(settings), kWatched)) return;
  g_object_set_data(G_OBJECT(settings), kWatched, GINT_TO_POINTER(1));
  for (const char* signal : {"notify::gtk-font-name", "notify::gtk-theme-name",
                             "notify::gtk-application-prefer-dark-theme",
                             "notify::gtk-enable-animations", "notify::gtk-decoration-layout"}) {
    g_signal_connect(settings, signal, G_CALLBACK(OnSettingChanged), nullptr);
  }
}

}  // namespace tavuno
