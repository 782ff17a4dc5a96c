/*
 * Underlines lines lazily, remembering for each the start state it was last underlined for. Before
 * a draw or on a refresh, the lines in sight are compared with their present start state, and only
 * those that differ are searched again. Edits and replaced text clear entries, which makes those
 * lines differ.
 */
#include "editor/editor_punctuation.h"

#include <algorithm>

#include "base/display_text.h"
#include "editor/editor_view_lines.h"
#include "editor/error_underline.h"

namespace tavuno {

EditorPunctuation::EditorPunctuation(GtkTextView* view, const TextLines& lines, GtkTextTag* hidden,
                                     StartStateSource start_state)
    : view_(view),
      buffer_(gtk_text_view_get_buffer(view)),
      lines_(lines),
      hidden_(hidden),
      start_state_(std::move(start_state)),
      tag_(NewErrorUnderlineTag(buffer_, "chinese-punctuation")) {
  ForgetAll();
  gtk_widget_queue_draw(GTK_WIDGET(view_));
}

void EditorPunctuation::ForgetAll() {
  underlined_.assign(static_cast<std::size_t>(lines_.Count()), std::nullopt);
}

void EditorPunctuation::LinesEdited(const LineEdit& edit) {
  const auto at = underlined_.begin() + edit.first;
  underlined_.erase(at, at + static_cast<std::ptrdiff_t>(edit.removed.size()));
  underlined_.insert(underlined_.begin() + edit.first, edit.inserted.size(), std::nullopt);
}

void EditorPunctuation::UnderlineVisibleLines() {
  LineRange visible = VisibleLines(view_, hidden_);
  visible.end = std::min({visible.end, lines_.Count(), static_cast<int>(underlined_.size())});
  for (int line = visible.first; line < visible.end; ++line) {
    const PythonLexState start = start_state_(line);
    // An empty entry differs from every state, so a new or edited line is always done.
    if (underlined_[static_cast<std::size_t>(line)] != start) UnderlineLine(line, start);
  }
}

void EditorPunctuation::UnderlineLine(int line, PythonLexState start) {
  underlined_[static_cast<std::size_t>(line)] = start;
  GtkTextIter from, to;
  LineBounds(buffer_, line, &from, &to);
  RemoveTagWherePresent(buffer_, tag_, from, to);
  // The entry is already set, so a long line is not tried again at each draw; its old underlines
  // are gone by now.
  if (lines_.Lines()[static_cast<std::size_t>(line)].size() > kLongestDecoratedLine) return;
  for (const ChinesePunctuation& found :
       FindChinesePunctuation(DisplayText(lines_.Get(line)), start)) {
    // Offsets are bytes within the line, as this GTK call expects.
    gtk_text_buffer_get_iter_at_line_index(buffer_, &from, line, found.start);
    gtk_text_buffer_get_iter_at_line_index(buffer_, &to, line, found.start + found.length);
    gtk_text_buffer_apply_tag(buffer_, tag_, &from, &to);
  }
}

std::vector<ChinesePunctuation> EditorPunctuation::On(int line) const {
  return FindChinesePunctuation(DisplayText(lines_.Get(line)), start_state_(line));
}

}  // namespace tavuno
