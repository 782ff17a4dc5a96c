/*
 * Lexes the text in batches and keeps the state each line starts in. A caller that needs a line
 * now lexes up to it at once, while a low-priority idle source works through the rest in short
 * timed slices. Both paths advance the same states and report changed ranges through
 * on_states_changed. A reset or an edit schedules the idle source again if states are still
 * unknown.
 */
#include "editor/editor_lex_states.h"

#include <algorithm>
#include <chrono>

#include "base/callback_guard.h"
#include "editor/editor_view_lines.h"

namespace tavuno {
namespace {

// Lexing in idle time gives the window back between slices.
constexpr auto kFirstSlice = std::chrono::milliseconds(10);
constexpr auto kLaterSlice = std::chrono::milliseconds(30);
// The clock is read only between batches, so a slice can overrun its time by one batch.
constexpr int kLinesPerCheck = 200;

}  // namespace

EditorLexStates::EditorLexStates(GtkTextView* view, const TextLines& lines, GtkTextTag* hidden)
    : view_(view), lines_(lines), hidden_(hidden) {
  Reset();
}

EditorLexStates::~EditorLexStates() {
  if (idle_) g_source_remove(idle_);
}

LineSource EditorLexStates::Source() const {
  return [this](int line) { return lines_.Get(line); };
}

void EditorLexStates::Reset() {
  states_.Reset(lines_.Count());
  first_idle_slice_ = true;
  ScheduleIdle();
}

void EditorLexStates::SetAside() {
  if (idle_) g_source_remove(idle_);
  // ScheduleIdle does nothing while an id is set, so a stale one would keep Reset from starting
  // the lexing again.
  idle_ = 0;
  states_.Reset(0);
}

void EditorLexStates::Replace(int first, int removed, int inserted) {
  states_.Replace(first, removed, inserted);
  ScheduleIdle();
}

void EditorLexStates::LexUpTo(int line) {
  while (!states_.KnownUpTo(line)) StatesChanged(states_.Update(Source(), kLinesPerCheck));
}

void EditorLexStates::StatesChanged(LineRange changed) const {
  if (!changed.Empty() && on_states_changed) on_states_changed(changed);
}

PythonLexState EditorLexStates::StateAt(int line) {
  LexUpTo(line);
  return states_.StartState(line);
}

void EditorLexStates::LexVisibleLines() {
  LineRange visible = VisibleLines(view_, hidden_);
  LexUpTo(std::min(visible.end, lines_.Count()) - 1);
}

void EditorLexStates::ScheduleIdle() {
  if (idle_ || states_.Settled()) return;
  idle_ = g_idle_add_full(G_PRIORITY_LOW, &EditorLexStates::LexInIdle, this, nullptr);
}

gboolean EditorLexStates::LexInIdle(gpointer self) {
  auto* lex_states = static_cast<EditorLexStates*>(self);
  const bool more =
      RunGuarded("lexing in idle time", false, [lex_states] { return lex_states->LexSlice(); });
  // GLib destroys the source on G_SOURCE_REMOVE, so its id must be forgotten here or the
  // destructor would remove a source that is gone.
  if (!more) lex_states->idle_ = 0;
  return more ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// One slice of lexing in idle time; false once every state is known. Lines
// in sight whose start state changed are drawn again: their folds and
// underlines go by it.
bool EditorLexStates::LexSlice() {
  const auto slice = first_idle_slice_ ? kFirstSlice : kLaterSlice;
  first_idle_slice_ = false;
  const auto until = std::chrono::steady_clock::now() + slice;
  // Starts empty so that the first join takes over both ends: in 500 lines, {500, 0} joined with
  // {200, 260} gives {200, 260}.
  LineRange changed{lines_.Count(), 0};
  while (!states_.Settled() && std::chrono::steady_clock::now() < until) {
    LineRange more = states_.Update(Source(), kLinesPerCheck);
    if (more.Empty()) continue;
    changed.first = std::min(changed.first, more.first);
    changed.end = std::max(changed.end, more.end);
  }
  if (!changed.Empty()) {
    StatesChanged(changed);
    LineRange visible = VisibleLines(view_, hidden_);
    if (changed.first < visible.end && visible.first < changed.end) {
      gtk_widget_queue_draw(GTK_WIDGET(view_));
    }
  }
  return !states_.Settled();
}

}  // namespace tavuno
