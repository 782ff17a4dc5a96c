/*
 * Makes a GtkTextView draw unsmoothed glyphs by giving its internal layout two Pango contexts, one
 * for each base direction, that carry the font options. The layout is reached through GTK's
 * unsupported header. The contexts are set at once if the layout exists, and again after each
 * realize and style change.
 */
#include "editor/editor_font.h"

#define GTK_TEXT_USE_INTERNAL_UNSUPPORTED_API
#include <gtk/gtktextlayout.h>

namespace tavuno {
namespace {

PangoContext* AliasedContext(GtkWidget* widget, PangoDirection direction) {
  PangoContext* context = gtk_widget_create_pango_context(widget);
  pango_context_set_base_dir(context, direction);
  cairo_font_options_t* options = AliasedFontOptions();
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  return context;
}

void UseAliasedContexts(GtkWidget* widget) {
  GtkTextView* view = GTK_TEXT_VIEW(widget);
  // The view makes its layout only when it first needs one; until then the realize handler is left
  // to do the work.
  if (!view->layout) return;
  PangoContext* ltr = AliasedContext(widget, PANGO_DIRECTION_LTR);
  PangoContext* rtl = AliasedContext(widget, PANGO_DIRECTION_RTL);
  gtk_text_layout_set_contexts(view->layout, ltr, rtl);
  // The layout holds its own references, so the ones from creation are dropped.
  g_object_unref(ltr);
  g_object_unref(rtl);
  // Makes the layout drop lines measured with the old contexts.
  gtk_text_layout_default_style_changed(view->layout);
}

void AfterStyleSet(GtkWidget* widget, GtkStyle*, gpointer) { UseAliasedContexts(widget); }
void AfterRealize(GtkWidget* widget, gpointer) { UseAliasedContexts(widget); }

}  // namespace

// The caller owns the result and frees it with cairo_font_options_destroy.
cairo_font_options_t* AliasedFontOptions() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  return options;
}

void KeepTextAliased(GtkTextView* view) {
  g_signal_connect_after(view, "style-set", G_CALLBACK(AfterStyleSet), nullptr);
  g_signal_connect_after(view, "realize", G_CALLBACK(AfterRealize), nullptr);
  UseAliasedContexts(GTK_WIDGET(view));
}

}  // namespace tavuno
