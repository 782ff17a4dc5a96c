/*
 * Switches the buffer between two ways of colouring, by whether the count of overlong lines is
 * above zero. Without long lines GtkSourceView's language does the work, first set after the view
 * has been drawn once. With them the language is taken away and the tags are applied line by line
 * before drawing, using the start states from EditorLexStates. Edits keep the count and the
 * per-line flags in step with the text.
 */
#include "editor/editor_python_colours.h"

#include <algorithm>

#include "base/display_text.h"
#include "editor/editor_source_style.h"
#include "editor/editor_view_lines.h"

namespace tavuno {
namespace {

// The scheme's style for each PythonToken, as GtkSourceView's Python
// colours the same words.
constexpr std::array<const char*, 6> kStyles = {
    "python:keyword", "python:builtin-function", "python:decimal", "python:string",
    "def:comment",    "python:decorator",
};

// The length is in bytes, not characters.
bool IsLong(const std::string& line) { return line.size() > kLongestDecoratedLine; }

int CountLong(const std::vector<std::string>& lines) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), IsLong));
}

}  // namespace

EditorPythonColours::EditorPythonColours(GtkSourceView* view, const TextLines& lines,
                                         GtkTextTag* hidden, EditorLexStates& states)
    : view_(GTK_TEXT_VIEW(view)),
      buffer_(gtk_text_view_get_buffer(view_)),
      lines_(lines),
      hidden_(hidden),
      states_(states) {
  GtkSourceStyleScheme* scheme = TavunoStyleScheme();
  // The scheme's colours of the text itself hold from the first frame on.
  if (scheme) gtk_source_buffer_set_style_scheme(GTK_SOURCE_BUFFER(buffer_), scheme);
  for (std::size_t i = 0; i < kStyles.size(); ++i) {
    tags_[i] = gtk_text_buffer_create_tag(buffer_, nullptr, nullptr);
    GtkSourceStyle* style =
        scheme ? gtk_source_style_scheme_get_style(scheme, kStyles[i]) : nullptr;
    if (style) gtk_source_style_apply(style, tags_[i]);
  }
  // A line whose text is untouched still needs new colours when its start state changes, as when a
  // quote is opened above it. The range is cut to the flags there are, since their number is kept
  // apart from that of the states.
  states_.on_states_changed = [this](LineRange changed) {
    changed.end = std::min(changed.end, static_cast<int>(coloured_.size()));
    for (int line = changed.first; line < changed.end; ++line) {
      coloured_[static_cast<std::size_t>(line)] = false;
    }
  };
  Recount();
}

void EditorPythonColours::Recount() {
  long_lines_ = CountLong(lines_.Lines());
  // The flags get their new size before the mode is chosen, as ColourOurselves may fill them.
  coloured_.assign(static_cast<std::size_t>(lines_.Count()), false);
  ColourOurselves(long_lines_ > 0);
}

// The mode itself stays as it was; PutBack counts again and switches only if the answer differs.
void EditorPythonColours::SetAside() {
  long_lines_ = 0;
  coloured_.clear();
}

void EditorPythonColours::LinesEdited(const LineEdit& edit) {
  // Only the edited lines are measured: replacing one long line by two short ones adds 0 - 1, and
  // a count that falls to 0 gives the colouring back to GtkSourceView.
  long_lines_ += CountLong(edit.inserted) - CountLong(edit.removed);
  auto at = coloured_.begin() + edit.first;
  coloured_.erase(at, at + static_cast<std::ptrdiff_t>(edit.removed.size()));
  coloured_.insert(coloured_.begin() + edit.first, edit.inserted.size(), false);
  // After a pure removal this is the line that moved up into the gap, whose flag may still be set;
  // after an insertion it is already cleared. Removing the last lines leaves no such line.
  if (edit.first < static_cast<int>(coloured_.size()))
    coloured_[static_cast<std::size_t>(edit.first)] = false;
  ColourOurselves(long_lines_ > 0);
}

void EditorPythonColours::ColourOurselves(bool colour) {
  // Before the first count the optional is empty and equals neither value, so the first call
  // always goes through.
  if (colour == colouring_) return;
  const bool tags_on = colouring_.value_or(false);
  colouring_ = colour;
  // Tags left in place would lie over the language's colours, so they are taken off the whole text
  // and not just the lines in sight.
  if (tags_on) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer_, &start, &end);
    for (GtkTextTag* tag : tags_) RemoveTagWherePresent(buffer_, tag, start, end);
  }
  std::fill(coloured_.begin(), coloured_.end(), false);
  if (colour) {
    gtk_source_buffer_set_language(GTK_SOURCE_BUFFER(buffer_), nullptr);
  } else if (drawn_) {
    ColourAsPython(GTK_SOURCE_BUFFER(buffer_));
  } else if (!first_draw_handler_) {
    // GtkSourceView compiles the language's rules when a buffer first takes
    // it, some 15 ms: the window's first frame comes first, and the colours
    // one frame later; a view never shown never pays for them.
    first_draw_handler_ = g_signal_connect_after(view_, "draw", G_CALLBACK(FirstDrawn), this);
  }
}

gboolean EditorPythonColours::FirstDrawn(GtkWidget*, cairo_t*, gpointer self) {
  auto* colours = static_cast<EditorPythonColours*>(self);
  // One frame is enough: the handler removes itself, and the cleared id tells the destructor that
  // nothing is left to disconnect.
  g_signal_handler_disconnect(colours->view_, colours->first_draw_handler_);
  colours->first_draw_handler_ = 0;
  colours->drawn_ = true;
  colours->language_idle_ = g_idle_add(&EditorPythonColours::TakeLanguage, self);
  return FALSE;
}

gboolean EditorPythonColours::TakeLanguage(gpointer self) {
  auto* colours = static_cast<EditorPythonColours*>(self);
  colours->language_idle_ = 0;
  // A long line may have come in between the first frame and this call; the buffer must then stay
  // without a language.
  if (!colours->colouring_.value_or(true)) ColourAsPython(GTK_SOURCE_BUFFER(colours->buffer_));
  return G_SOURCE_REMOVE;
}

EditorPythonColours::~EditorPythonColours() {
  // Both callbacks hold a bare pointer to this object, so neither may outlive it.
  if (first_draw_handler_) g_signal_handler_disconnect(view_, first_draw_handler_);
  if (language_idle_) g_source_remove(language_idle_);
}

void EditorPythonColours::ShowVisibleLines() {
  if (!colouring_.value_or(false)) return;
  LineRange visible = VisibleLines(view_, hidden_);
  visible.end = std::min({visible.end, lines_.Count(), static_cast<int>(coloured_.size())});
  if (visible.end <= visible.first) return;
  // Lexing to the last visible line comes before the loop because it can report changed states,
  // which clear flags the loop is about to read. It also makes the start states that ColourLine
  // takes from StartState known.
  states_.StateAt(visible.end - 1);
  for (int line = visible.first; line < visible.end; ++line) {
    if (!coloured_[static_cast<std::size_t>(line)]) ColourLine(line);
  }
}

void EditorPythonColours::ColourLine(int line) {
  // Set for long lines too, so that they are cleared once and then left alone.
  coloured_[static_cast<std::size_t>(line)] = true;
  GtkTextIter start, end;
  LineBounds(buffer_, line, &start, &end);
  // Tags from the line's earlier text or state would otherwise remain beside the new ones.
  for (GtkTextTag* tag : tags_) RemoveTagWherePresent(buffer_, tag, start, end);
  if (IsLong(lines_.Lines()[static_cast<std::size_t>(line)])) return;
  // The view shows a line that is not UTF-8 with replacement marks; the
  // colours go by what it shows.
  const std::string shown = DisplayText(lines_.Get(line));
  std::vector<TokenSpan> spans;
  LexPythonLine(shown, states_.StartState(line), &spans);
  for (const TokenSpan& span : spans) {
    GtkTextIter from, to;
    // Spans count bytes from the start of the line: start 4 and length 5 tag bytes 4 to 8, with
    // the end iterator at 9.
    gtk_text_buffer_get_iter_at_line_index(buffer_, &from, line, span.start);
    gtk_text_buffer_get_iter_at_line_index(buffer_, &to, line, span.start + span.length);
    gtk_text_buffer_apply_tag(buffer_, tags_[static_cast<std::size_t>(span.kind)], &from, &to);
  }
}

}  // namespace tavuno
