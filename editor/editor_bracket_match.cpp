/*
 * Bolds the bracket at the caret and its partner with one unnamed tag. Each refresh first clears
 * the old pair, found through the marks left on it, and then searches anew from the caret. Nothing
 * is bolded when either line is longer than kLongestDecoratedLine or the bounded search finds no
 * pair.
 */
#include "editor/editor_bracket_match.h"

#include "base/display_text.h"
#include "editor/editor_view_lines.h"
#include "editor/model/bracket_match.h"

namespace tavuno {
namespace {

// How far the search looks for a partner; lexing 256 KB takes a few
// milliseconds at each caret move.
constexpr BracketSearchBound kBracketSearch{1000, 256 * 1024};

}  // namespace

EditorBracketMatch::EditorBracketMatch(GtkTextView* view, const TextLines& lines,
                                       StartStateSource start_state)
    : buffer_(gtk_text_view_get_buffer(view)),
      lines_(lines),
      start_state_(std::move(start_state)),
      tag_(gtk_text_buffer_create_tag(buffer_, nullptr, "weight", PANGO_WEIGHT_BOLD, nullptr)) {}

void EditorBracketMatch::RemovePair() {
  for (GtkTextMark* mark : marks_) {
    GtkTextIter from, to;
    gtk_text_buffer_get_iter_at_mark(buffer_, &from, mark);
    to = from;
    gtk_text_iter_forward_char(&to);
    gtk_text_buffer_remove_tag(buffer_, tag_, &from, &to);
    gtk_text_buffer_delete_mark(buffer_, mark);
  }
  marks_.clear();
}

void EditorBracketMatch::ShowPairAtCaret() {
  RemovePair();
  GtkTextIter caret;
  gtk_text_buffer_get_iter_at_mark(buffer_, &caret, gtk_text_buffer_get_insert(buffer_));
  const auto plain = [this](int line) {
    return lines_.Lines()[static_cast<std::size_t>(line)].size() > kLongestDecoratedLine;
  };
  const int caret_line = gtk_text_iter_get_line(&caret);
  // A GtkTextBuffer has a line even when lines_ has none. The count is tested first because plain
  // indexes without a bounds check.
  if (caret_line >= lines_.Count() || plain(caret_line)) return;
  // Positions are byte indexes and go straight into buffer iterators, so DisplayText must give the
  // same bytes as the buffer holds.
  auto pair = FindBracketPair([this](int line) { return DisplayText(lines_.Get(line)); },
                              lines_.Count(), start_state_,
                              {caret_line, gtk_text_iter_get_line_index(&caret)}, kBracketSearch);
  // The caret's line was tested above; this tests the partner's.
  if (!pair || plain(pair->second.line)) return;
  for (TextPoint point : {pair->first, pair->second}) {
    GtkTextIter from, to;
    gtk_text_buffer_get_iter_at_line_index(buffer_, &from, point.line, point.index);
    to = from;
    gtk_text_iter_forward_char(&to);
    gtk_text_buffer_apply_tag(buffer_, tag_, &from, &to);
    marks_.push_back(gtk_text_buffer_create_mark(buffer_, nullptr, &from, TRUE));
  }
}

}  // namespace tavuno
