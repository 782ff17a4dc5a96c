/*
 * Finds where lines start and end and which of them are on screen, and takes a tag off a range
 * after looking for it. Nothing is kept between calls, and the iterators filled in hold only until
 * the buffer's text next changes.
 */
#include "editor/editor_view_lines.h"

#include <algorithm>

namespace tavuno {
namespace {

int FontLineHeight(GtkWidget* widget) {
  PangoContext* context = gtk_widget_get_pango_context(widget);
  PangoFontMetrics* metrics = pango_context_get_metrics(
      context, pango_context_get_font_description(context), pango_context_get_language(context));
  int height = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) +
                            pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  // At least 1, because VisibleLines divides by it.
  return std::max(height, 1);
}

}  // namespace

void LineBounds(GtkTextBuffer* buffer, int index, GtkTextIter* start, GtkTextIter* end) {
  gtk_text_buffer_get_iter_at_line(buffer, start, index);
  *end = *start;
  // From a line's end GTK would move on to the end of the next line, so an empty line must stay as
  // it is.
  if (!gtk_text_iter_ends_line(end)) gtk_text_iter_forward_to_line_end(end);
}

void RemoveTagWherePresent(GtkTextBuffer* buffer, GtkTextTag* tag, const GtkTextIter& start,
                           const GtkTextIter& end) {
  GtkTextIter toggle = start;
  // When the tag is not on at start, the next toggle is where it begins; at end or later it lies
  // outside the range.
  const bool present =
      gtk_text_iter_has_tag(&toggle, tag) || (gtk_text_iter_forward_to_tag_toggle(&toggle, tag) &&
                                              gtk_text_iter_compare(&toggle, &end) < 0);
  if (present) gtk_text_buffer_remove_tag(buffer, tag, &start, &end);
}

LineRange VisibleLines(GtkTextView* view, GtkTextTag* hidden) {
  GdkRectangle visible;
  gtk_text_view_get_visible_rect(view, &visible);
  GtkTextIter iter;
  gtk_text_view_get_line_at_y(view, &iter, visible.y, nullptr);
  const int first = gtk_text_iter_get_line(&iter);
  // Two more than the whole lines that fit, for those cut off at the edges: 410 pixels at 20 a
  // line give 22.
  int room = visible.height / FontLineHeight(GTK_WIDGET(view)) + 2;
  int end = first;
  while (room > 0) {
    if (!hidden || !gtk_text_iter_has_tag(&iter, hidden)) --room;
    ++end;
    if (!gtk_text_iter_forward_line(&iter)) break;
  }
  return {first, end};
}

}  // namespace tavuno
