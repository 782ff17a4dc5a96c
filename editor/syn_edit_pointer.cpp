// What the editor does with the pointer beyond GtkTextView's own ways.
#include "editor/model/double_click_word.h"
#include "editor/syn_edit.h"

namespace tavuno {

// GtkTextView would take in the punctuation around a blank, and typing
// would wipe it out.
void TSynEdit::SelectDoubleClicked(int window_x, int window_y) {
  GtkTextView* view = GTK_TEXT_VIEW(view_);
  int x = 0, y = 0;
  gtk_text_view_window_to_buffer_coords(view, GTK_TEXT_WINDOW_TEXT, window_x, window_y, &x, &y);
  GtkTextIter at;
  gtk_text_view_get_iter_at_position(view, &at, nullptr, x, y);
  const int line = gtk_text_iter_get_line(&at);
  const ByteSpan span = DoubleClickSelection(ViewLine(line), gtk_text_iter_get_line_index(&at));
  GtkTextIter start, end;
  gtk_text_buffer_get_iter_at_line_index(Buffer(), &start, line, span.start);
  gtk_text_buffer_get_iter_at_line_index(Buffer(), &end, line, span.end);
  gtk_text_buffer_select_range(Buffer(), &end, &start);
}

}  // namespace tavuno
