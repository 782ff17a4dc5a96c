#include "widgets/widget_style.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "widgets/gtk_theme.h"
#include "widgets/stepper_arrows.h"

namespace tavuno {
namespace {

// Above GTK_STYLE_PROVIDER_PRIORITY_USER, so that a user's gtk.css cannot
// reshape the design; a widget's own style is above the sheet.
constexpr guint kSheetPriority = GTK_STYLE_PROVIDER_PRIORITY_USER + 100;
constexpr guint kWidgetPriority = kSheetPriority + 1;

std::string Pixels(double size) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4gpx", size);
  return text;
}

std::string QuotedFamilies(const std::string& families) {
  std::string css;
  std::stringstream list(families);
  std::string family;
  while (std::getline(list, family, ',')) {
    const auto first = family.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    family = family.substr(first, family.find_last_not_of(' ') - first + 1);
    if (!css.empty()) css += ", ";
    css += '"' + family + '"';
  }
  return css;
}

// One provider for each distinct text: the window's controls share a few.
GtkCssProvider* ProviderFor(const std::string& css) {
  static std::map<std::string, GtkCssProvider*> providers;
  auto [place, added] = providers.try_emplace(css, nullptr);
  if (added) {
    place->second = gtk_css_provider_new();
    gtk_css_provider_load_from_data(place->second, css.data(), static_cast<gssize>(css.size()),
                                    nullptr);
  }
  return place->second;
}

}  // namespace

std::string FontDeclarations(const FontSpec& font) {
  std::string css =
      "font-family: " + QuotedFamilies(font.family.empty() ? kChineseFamilies : font.family) + ";";
  if (font.height < 0) {
    css += " font-size: " + Pixels(-font.height) + ";";
  } else if (font.height > 0) {
    // A cell height holds the character height and the internal leading,
    // which is about a sixth of it for the fonts we use.
    css += " font-size: " + Pixels(font.height * 6.0 / 7.0) + ";";
  } else {
    css += " font-size: 10pt;";
  }
  css += font.bold ? " font-weight: bold;" : " font-weight: normal;";
  css += font.italic ? " font-style: italic;" : " font-style: normal;";
  return css;
}

std::string CssColor(Color color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(color.rgb & 0xFFFFFF));
  return text;
}

void UseDesignStyle() {
  static bool loaded = false;
  if (loaded) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return;
  loaded = true;
  // GTK's own theme, whatever the desktop's: the design's sheet is drawn
  // over it and must not meet another theme's paddings and colours. It
  // comes once the main window's first frame is drawn (LoadGtkOwnTheme).
  // Controls without a font of their own, and the message boxes, show
  // Chinese too: name the Simplified Chinese face before the generic one.
  // Nothing moves by animation: the list stands at a found item at once, as
  // drawn. Where GTK draws the title bar itself (Wayland), it offers what
  // the window manager offers on X11: closing, no minimising.
  KeepGtkOwnTheme(SettingsUnderStartTheme(), false);
  gtk_style_context_add_provider_for_screen(
      screen, GTK_STYLE_PROVIDER(ProviderFor(DesignStyleSheet())), kSheetPriority);
  DrawDesignStepperArrows();
}

void StyleWidget(GtkWidget* widget, const char* aspect, const std::string& declarations) {
  GtkStyleContext* context = gtk_widget_get_style_context(widget);
  const std::string key = std::string("tavuno-style-") + aspect;
  if (auto* old =
          static_cast<GtkStyleProvider*>(g_object_get_data(G_OBJECT(widget), key.c_str()))) {
    gtk_style_context_remove_provider(context, old);
    g_object_set_data(G_OBJECT(widget), key.c_str(), nullptr);
  }
  if (declarations.empty()) return;
  GtkCssProvider* provider = ProviderFor("* { " + declarations + " }");
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider), kWidgetPriority);
  g_object_set_data(G_OBJECT(widget), key.c_str(), provider);
}

void StyleWidgetFont(GtkWidget* widget, const char* pango_description) {
  PangoFontDescription* font = pango_font_description_from_string(pango_description);
  const double size = static_cast<double>(pango_font_description_get_size(font)) / PANGO_SCALE;
  std::string css = "font-family: " + QuotedFamilies(pango_font_description_get_family(font)) + ";";
  char points[32];
  std::snprintf(points, sizeof points, "%.4g%s", size,
                pango_font_description_get_size_is_absolute(font) ? "px" : "pt");
  css += std::string(" font-size: ") + points + ";";
  css += pango_font_description_get_weight(font) >= PANGO_WEIGHT_BOLD ? " font-weight: bold;"
                                                                      : " font-weight: normal;";
  pango_font_description_free(font);
  StyleWidget(widget, "font", css);
}

GtkWidget* NewDesignScrolledWindow(GtkPolicyType policy) {
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), policy, policy);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
  return scrolled;
}

void SetSourceColor(cairo_t* cr, Color color) {
  cairo_set_source_rgb(cr, ((color.rgb >> 16) & 0xFF) / 255.0, ((color.rgb >> 8) & 0xFF) / 255.0,
                       (color.rgb & 0xFF) / 255.0);
}

}  // namespace tavuno
