/*
 * Lets a C++ GutterColumn act as a GtkSourceView gutter renderer: a GObject subclass holds a
 * pointer to the column and turns the renderer's callbacks into calls on it. In a draw, Begin
 * comes once and Draw then follows for the lines, whose numbers are read from the iterators passed
 * in. The pointer is set just after creation and is not owned, so the column has to be there for
 * as long as callbacks can come.
 */
#include "editor/gutter_column.h"

#include "base/callback_guard.h"

namespace tavuno {
namespace {

struct TavunoGutterColumn {
  // Must stay first: GObject and the cast in ColumnOf take a pointer to the parent and to this
  // struct as the same address.
  GtkSourceGutterRenderer parent;
  GutterColumn* column;
};

struct TavunoGutterColumnClass {
  GtkSourceGutterRendererClass parent_class;
};

G_DEFINE_TYPE(TavunoGutterColumn, tavuno_gutter_column, GTK_SOURCE_TYPE_GUTTER_RENDERER)

GutterColumn& ColumnOf(GtkSourceGutterRenderer* renderer) {
  return *reinterpret_cast<TavunoGutterColumn*>(renderer)->column;
}

void Begin(GtkSourceGutterRenderer* renderer, cairo_t*, GdkRectangle*, GdkRectangle*, GtkTextIter*,
           GtkTextIter*) {
  RunGuarded("beginning a gutter column", [&] { ColumnOf(renderer).Begin(); });
}

void Draw(GtkSourceGutterRenderer* renderer, cairo_t* cr, GdkRectangle* background,
          GdkRectangle* cell, GtkTextIter* start, GtkTextIter* end,
          GtkSourceGutterRendererState state) {
  // The background, when one is set.
  GTK_SOURCE_GUTTER_RENDERER_CLASS(tavuno_gutter_column_parent_class)
      ->draw(renderer, cr, background, cell, start, end, state);
  RunGuarded("drawing a gutter column", [&] {
    // The cairo context is shared, so a colour or line width that a column sets must not carry
    // over to what is drawn next.
    cairo_save(cr);
    ColumnOf(renderer).Draw(cr, *background, gtk_text_iter_get_line(start));
    cairo_restore(cr);
  });
}

gboolean QueryActivatable(GtkSourceGutterRenderer*, GtkTextIter*, GdkRectangle*, GdkEvent*) {
  // GtkSourceView activates a renderer only where this answers TRUE.
  return TRUE;
}

void Activate(GtkSourceGutterRenderer* renderer, GtkTextIter* iter, GdkRectangle*,
              GdkEvent* event) {
  RunGuarded("click in a gutter column", [&] {
    // GDK sends a double click as two plain presses and an extra GDK_2BUTTON_PRESS; the extra one
    // is dropped here, so the column gets two clicks.
    if (event->type != GDK_BUTTON_PRESS || event->button.button != 1) return;
    ColumnOf(renderer).Clicked(gtk_text_iter_get_line(iter));
  });
}

gboolean QueryTooltip(GtkSourceGutterRenderer* renderer, GtkTextIter* iter, GdkRectangle*, gint,
                      gint, GtkTooltip* tooltip) {
  return RunGuarded("tooltip of a gutter column", gboolean{FALSE}, [&]() -> gboolean {
    const std::string text = ColumnOf(renderer).Tooltip(gtk_text_iter_get_line(iter));
    if (text.empty()) return FALSE;
    gtk_tooltip_set_text(tooltip, text.c_str());
    return TRUE;
  });
}

void tavuno_gutter_column_class_init(TavunoGutterColumnClass* klass) {
  GtkSourceGutterRendererClass* renderer = GTK_SOURCE_GUTTER_RENDERER_CLASS(klass);
  renderer->begin = Begin;
  renderer->draw = Draw;
  renderer->query_activatable = QueryActivatable;
  renderer->activate = Activate;
  renderer->query_tooltip = QueryTooltip;
}

void tavuno_gutter_column_init(TavunoGutterColumn* self) { self->column = nullptr; }

}  // namespace

// The new renderer has a floating reference, which the gutter takes over when the renderer is
// inserted.
GtkSourceGutterRenderer* NewGutterColumnRenderer(GutterColumn& column, int width) {
  auto* renderer =
      static_cast<TavunoGutterColumn*>(g_object_new(tavuno_gutter_column_get_type(), nullptr));
  renderer->column = &column;
  GtkSourceGutterRenderer* base = GTK_SOURCE_GUTTER_RENDERER(renderer);
  gtk_source_gutter_renderer_set_size(base, width);
  gtk_source_gutter_renderer_set_padding(base, 0, 0);
  return base;
}

}  // namespace tavuno
