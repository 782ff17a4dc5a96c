/*
 * Colours Python code in a GtkTextBuffer from two per-line records: the lexer state each line
 * starts in, and a flag saying whether its tags are up to date. Edits adjust both records and
 * schedule lexing in idle time; a draw lexes as far as the last visible line and colours only
 * visible lines whose flag is false. Lines whose start states change during lexing lose their
 * flag, so they are coloured again when next shown.
 */
#include "editor/editor_highlighter.h"

#include <algorithm>
#include <chrono>

#include "base/callback_guard.h"
#include "base/display_text.h"
#include "editor/editor_view_lines.h"

namespace tavuno {
namespace {

struct TokenLook {
  const char* colour;
  bool bold;
  bool italic;
};

// Indexed by PythonToken.
constexpr std::array<TokenLook, 6> kLooks = {{
    {"#000080", true, false},   // keyword
    {"#7F007F", false, false},  // built-in name
    {"#008080", false, false},  // number
    {"#A31515", false, false},  // string
    {"#008000", false, true},   // comment
    {"#808000", false, false},  // decorator
}};

// Lexing in idle time gives the window back between slices.
constexpr auto kFirstSlice = std::chrono::milliseconds(10);
constexpr auto kLaterSlice = std::chrono::milliseconds(30);
// The clock is read only between batches of this size, so a slice can overrun its time by one
// batch.
constexpr int kLinesPerCheck = 200;

}  // namespace

// The tags are made in the order of kLooks, because ColourLine picks them by the token's kind.
EditorHighlighter::EditorHighlighter(GtkTextView* view, const TextLines& lines, GtkTextTag* hidden)
    : view_(view), buffer_(gtk_text_view_get_buffer(view)), lines_(lines), hidden_(hidden) {
  for (std::size_t i = 0; i < kLooks.size(); ++i) {
    tags_[i] = gtk_text_buffer_create_tag(
        buffer_, nullptr, "foreground", kLooks[i].colour, "weight",
        kLooks[i].bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, "style",
        kLooks[i].italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL, nullptr);
  }
  Reset();
}

// The idle source holds a bare pointer to this object and must not outlive it.
EditorHighlighter::~EditorHighlighter() {
  if (idle_) g_source_remove(idle_);
}

LineSource EditorHighlighter::Source() const {
  return [this](int line) { return lines_.Get(line); };
}

void EditorHighlighter::Reset() {
  states_.Reset(lines_.Count());
  coloured_.assign(static_cast<std::size_t>(lines_.Count()), false);
  first_idle_slice_ = true;
  ScheduleIdle();
}

void EditorHighlighter::SetAside() {
  if (idle_) g_source_remove(idle_);
  idle_ = 0;
  states_.Reset(0);
  coloured_.clear();
}

void EditorHighlighter::Replace(int first, int removed, int inserted) {
  states_.Replace(first, removed, inserted);
  auto at = coloured_.begin() + first;
  coloured_.erase(at, at + removed);
  coloured_.insert(coloured_.begin() + first, static_cast<std::size_t>(inserted), false);
  // After a pure deletion this is the line that moved up into the gap; it is coloured anew as
  // well.
  if (first < static_cast<int>(coloured_.size()))
    coloured_[static_cast<std::size_t>(first)] = false;
  ScheduleIdle();
}

void EditorHighlighter::MarkChanged(LineRange changed) {
  for (int line = changed.first; line < changed.end; ++line) {
    coloured_[static_cast<std::size_t>(line)] = false;
  }
}

void EditorHighlighter::LexUpTo(int line) {
  while (!states_.KnownUpTo(line)) MarkChanged(states_.Update(Source(), kLinesPerCheck));
}

PythonLexState EditorHighlighter::StateAt(int line) {
  LexUpTo(line);
  return states_.StartState(line);
}

// The end is held to the number of flags too, since SetAside leaves none to index.
void EditorHighlighter::ShowVisibleLines() {
  LineRange visible = VisibleLines(view_, hidden_);
  visible.end = std::min({visible.end, lines_.Count(), static_cast<int>(coloured_.size())});
  LexUpTo(visible.end - 1);
  for (int line = visible.first; line < visible.end; ++line) {
    if (!coloured_[static_cast<std::size_t>(line)]) ColourLine(line);
  }
}

// Needs the line's start state, so LexUpTo must have reached it. The flag is set before the length
// test, otherwise an overlong line would be tried again at every draw.
void EditorHighlighter::ColourLine(int line) {
  coloured_[static_cast<std::size_t>(line)] = true;
  GtkTextIter start, end;
  LineBounds(buffer_, line, &start, &end);
  for (GtkTextTag* tag : tags_) RemoveTagWherePresent(buffer_, tag, start, end);
  // A long line (a long list of numbers, say) would cost the square of its
  // length; its end state is still lexed, so the lines after it are right.
  if (lines_.Lines()[static_cast<std::size_t>(line)].size() > kLongestDecoratedLine) return;
  // The view shows a line that is not UTF-8 with replacement marks; the
  // colours go by what it shows.
  const std::string shown = DisplayText(lines_.Get(line));
  std::vector<TokenSpan> spans;
  LexPythonLine(shown, states_.StartState(line), &spans);
  for (const TokenSpan& span : spans) {
    GtkTextIter from, to;
    // Spans count bytes of the shown UTF-8 text, as GTK's line index does: start 4 and length 3
    // tag bytes 4 up to, not including, 7.
    gtk_text_buffer_get_iter_at_line_index(buffer_, &from, line, span.start);
    gtk_text_buffer_get_iter_at_line_index(buffer_, &to, line, span.start + span.length);
    gtk_text_buffer_apply_tag(buffer_, tags_[static_cast<std::size_t>(span.kind)], &from, &to);
  }
}

// One idle source is enough: it works from states_, so it also picks up edits made while it is
// pending.
void EditorHighlighter::ScheduleIdle() {
  if (idle_ || states_.Settled()) return;
  idle_ = g_idle_add_full(G_PRIORITY_LOW, &EditorHighlighter::LexInIdle, this, nullptr);
}

gboolean EditorHighlighter::LexInIdle(gpointer self) {
  auto* highlighter = static_cast<EditorHighlighter*>(self);
  const bool more =
      RunGuarded("highlighter idle", false, [highlighter] { return highlighter->LexSlice(); });
  // GLib drops the source on G_SOURCE_REMOVE; a stale id here would keep ScheduleIdle from
  // starting another.
  if (!more) highlighter->idle_ = 0;
  return more ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// One slice of lexing in idle time; false once every state is known.
bool EditorHighlighter::LexSlice() {
  EditorHighlighter* highlighter = this;
  const auto slice = highlighter->first_idle_slice_ ? kFirstSlice : kLaterSlice;
  highlighter->first_idle_slice_ = false;
  const auto until = std::chrono::steady_clock::now() + slice;
  // Starts inside out, so the first range found sets both ends. Ranges 200 to 210 and 400 to 405
  // merge into 200 to 405, and the lines between are coloured again too.
  LineRange changed{highlighter->lines_.Count(), 0};
  while (!highlighter->states_.Settled() && std::chrono::steady_clock::now() < until) {
    LineRange more = highlighter->states_.Update(highlighter->Source(), kLinesPerCheck);
    if (more.Empty()) continue;
    changed.first = std::min(changed.first, more.first);
    changed.end = std::max(changed.end, more.end);
  }
  if (!changed.Empty()) {
    highlighter->MarkChanged(changed);
    LineRange visible = VisibleLines(highlighter->view_, highlighter->hidden_);
    // Both ranges exclude their end: changed 200 to 405 meets visible 380 to 420, but not 405 to
    // 440. The draw queued here puts the colours on.
    if (changed.first < visible.end && visible.first < changed.end) {
      gtk_widget_queue_draw(GTK_WIDGET(highlighter->view_));
    }
  }
  return !highlighter->states_.Settled();
}

}  // namespace tavuno
