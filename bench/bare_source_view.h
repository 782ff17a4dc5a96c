#pragma once

#include <gtksourceview/gtksource.h>

#include <cstdio>
#include <cstdlib>

#include "editor/editor_font.h"
#include "editor/editor_source_style.h"
#include "widgets/widget_style.h"

namespace tavuno::bench {

// The yardstick of the editor's loads and keys: GtkSourceView as it comes,
// colouring the editor's Python in the editor's style scheme, in the
// editor's font drawn without anti-aliasing, inside a scrolled window the
// size of SynEdit1. Nothing of ours runs in it.
inline GtkWidget* BareSourceView() {
  GtkSourceBuffer* buffer = gtk_source_buffer_new(nullptr);
  // Without the editor's language and scheme the two sides would colour
  // differently.
  GtkSourceLanguage* language = TavunoPython();
  GtkSourceStyleScheme* scheme = TavunoStyleScheme();
  if (!scheme || !language) {
    std::fprintf(stderr, "the editor's language and style scheme are not beside the benchmark\n");
    std::exit(1);
  }
  gtk_source_buffer_set_language(buffer, language);
  gtk_source_buffer_set_style_scheme(buffer, scheme);
  gtk_source_buffer_set_highlight_syntax(buffer, TRUE);
  GtkWidget* view = gtk_source_view_new_with_buffer(buffer);
  g_object_unref(buffer);
  StyleWidget(view, "font", FontDeclarations(FontSpec{"DejaVu Sans Mono, Noto Sans CJK SC", 16}));
  KeepTextAliased(GTK_TEXT_VIEW(view));
  return view;
}

inline GtkWidget* InScrolledEditorBox(GtkWidget* view) {
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scrolled, 811, 491);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  return scrolled;
}

}  // namespace tavuno::bench
