/*
 * Folds indented blocks by laying one invisible tag over their body lines, and draws a rule under
 * the header of each. The tag itself is the record of what is folded: queries, unfolding and
 * drawing read it back from the buffer, while the text lines decide what can fold. Only while the
 * lines are set aside are header numbers stored, to be folded again afterwards. Line numbers are
 * used for both the text lines and the buffer, so the two must agree.
 */
#include "editor/editor_folds.h"

#include <algorithm>

#include "base/callback_guard.h"
#include "editor/editor_view_lines.h"
#include "widgets/control.h"

namespace tavuno {

EditorFolds::EditorFolds(GtkTextView* view, const TextLines& lines, InsideString inside_string)
    : view_(view),
      buffer_(gtk_text_view_get_buffer(view)),
      lines_(lines),
      inside_string_(std::move(inside_string)),
      hidden_(gtk_text_buffer_create_tag(buffer_, nullptr, "invisible", TRUE, nullptr)) {
  // Connected after the view's own drawing, so the rules land on top of it.
  g_signal_connect_after(view_, "draw", G_CALLBACK(AfterDrawn), this);
}

EditorFolds::~EditorFolds() { g_signal_handlers_disconnect_by_data(view_, this); }

bool EditorFolds::IsFolded(int header) const {
  if (header + 1 >= lines_.Count()) return false;
  GtkTextIter body;
  gtk_text_buffer_get_iter_at_line(buffer_, &body, header + 1);
  GtkTextIter own;
  gtk_text_buffer_get_iter_at_line(buffer_, &own, header);
  return gtk_text_iter_has_tag(&body, hidden_) && !gtk_text_iter_has_tag(&own, hidden_);
}

FoldMark EditorFolds::MarkAt(int line) const {
  if (!OpensBlock(lines_.Lines(), line, inside_string_)) return FoldMark::None;
  return IsFolded(line) ? FoldMark::Folded : FoldMark::Open;
}

bool EditorFolds::Toggle(int header) {
  std::optional<FoldRange> range = FoldAt(lines_.Lines(), header, inside_string_);
  if (!range) return false;
  GtkTextIter start, end;
  gtk_text_buffer_get_iter_at_line(buffer_, &start, header + 1);
  if (IsFolded(header)) {
    // Runs to the end of the hidden stretch. A block folded earlier inside this one shares the tag
    // and has merged with it, so it opens too.
    end = start;
    gtk_text_iter_forward_to_tag_toggle(&end, hidden_);
    gtk_text_buffer_remove_tag(buffer_, hidden_, &start, &end);
    return true;
  }
  if (range->last_body + 1 < gtk_text_buffer_get_line_count(buffer_)) {
    gtk_text_buffer_get_iter_at_line(buffer_, &end, range->last_body + 1);
  } else {
    gtk_text_buffer_get_end_iter(buffer_, &end);
  }
  gtk_text_buffer_apply_tag(buffer_, hidden_, &start, &end);
  // A caret in the hidden lines would type where nobody sees it.
  GtkTextIter caret;
  gtk_text_buffer_get_iter_at_mark(buffer_, &caret, gtk_text_buffer_get_insert(buffer_));
  if (gtk_text_iter_in_range(&caret, &start, &end)) {
    GtkTextIter line_end, ignored;
    LineBounds(buffer_, header, &ignored, &line_end);
    gtk_text_buffer_place_cursor(buffer_, &line_end);
  }
  return true;
}

// The view still shows the lines when they are set aside; each folded body
// begins where the hidden tag begins, on the line after its header.
void EditorFolds::SetAside() {
  folded_aside_.clear();
  GtkTextIter at;
  gtk_text_buffer_get_start_iter(buffer_, &at);
  // The search skips a toggle at its own position, which loses nothing at the buffer's start,
  // since a body has a header above it. Ends of folds are met too and passed over.
  while (gtk_text_iter_forward_to_tag_toggle(&at, hidden_)) {
    if (gtk_text_iter_starts_tag(&at, hidden_)) {
      folded_aside_.push_back(gtk_text_iter_get_line(&at) - 1);
    }
  }
}

void EditorFolds::PutBack() {
  // A hidden editor's view is filled only when it shows, without folds.
  if (gtk_text_buffer_get_line_count(buffer_) != std::max(lines_.Count(), 1)) return;
  for (int header : folded_aside_) {
    // Toggle would open a block that is already folded.
    if (!IsFolded(header)) Toggle(header);
  }
  folded_aside_.clear();
}

// Folded code shows as a gray rule under its header line.
gboolean EditorFolds::AfterDrawn(GtkWidget* widget, cairo_t* cr, gpointer self) {
  return RunGuarded("after drawing the editor's folds", gboolean{FALSE}, [&]() -> gboolean {
    auto* folds = static_cast<EditorFolds*>(self);
    GdkWindow* text = gtk_text_view_get_window(folds->view_, GTK_TEXT_WINDOW_TEXT);
    if (!text || !gtk_cairo_should_draw_window(cr, text)) return FALSE;
    LineRange visible = VisibleLines(folds->view_, folds->hidden_);
    bool started = false;
    for (int line = visible.first; line < visible.end && line < folds->lines_.Count(); ++line) {
      if (!folds->IsFolded(line)) continue;
      GtkTextIter iter;
      gtk_text_buffer_get_iter_at_line(folds->buffer_, &iter, line);
      int y = 0, height = 0;
      gtk_text_view_get_line_yrange(folds->view_, &iter, &y, &height);
      int window_x = 0, window_y = 0;
      gtk_text_view_buffer_to_window_coords(folds->view_, GTK_TEXT_WINDOW_TEXT, 0, y + height,
                                            &window_x, &window_y);
      if (!started) {
        started = true;
        // Saved and transformed once, at the first folded line; the matching restore hands the
        // shared context back unchanged.
        cairo_save(cr);
        gtk_cairo_transform_to_window(cr, widget, text);
        SetSourceColor(cr, clGray);
        cairo_set_line_width(cr, 1);
      }
      const int width = gdk_window_get_width(text);
      // Half a pixel up centres the one-pixel stroke on the header's last row: a bottom edge at 40
      // gives 39.5, filling 39 to 40.
      cairo_move_to(cr, 0, window_y - 0.5);
      cairo_line_to(cr, width, window_y - 0.5);
      cairo_stroke(cr);
    }
    if (started) cairo_restore(cr);
    return FALSE;
  });
}

}  // namespace tavuno
