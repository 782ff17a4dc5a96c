#pragma once

#include <gtk/gtk.h>

#include <array>
#include <vector>

#include "base/text_lines.h"
#include "editor/editor_feature.h"
#include "editor/model/highlight_states.h"
#include "editor/model/python_lexer.h"

namespace tavuno {

// Colours the Python code of a text view whose lines mirror `lines`. The
// start states follow the edits; colours go on lazily, only on lines that
// are about to be shown, and the rest of a large text is lexed in idle time.
class EditorHighlighter : public EditorFeature {
 public:
  EditorHighlighter(GtkTextView* view, const TextLines& lines, GtkTextTag* hidden);
  ~EditorHighlighter() override;
  EditorHighlighter(const EditorHighlighter&) = delete;
  EditorHighlighter& operator=(const EditorHighlighter&) = delete;

  void Reset();
  void TextReplaced() override { Reset(); }
  void LinesEdited(const LineEdit& edit) override {
    Replace(edit.first, static_cast<int>(edit.removed.size()),
            static_cast<int>(edit.inserted.size()));
  }
  // The editor is about to be empty: nothing is lexed until the lines are
  // back, and then all of them are lexed anew.
  void SetAside() override;
  void PutBack() override { Reset(); }
  void Refresh() override { ShowVisibleLines(); }
  void BeforeDraw() override { ShowVisibleLines(); }
  std::vector<int> LinesKept() const override {
    return {states_.LineCount(), static_cast<int>(coloured_.size())};
  }
  void Replace(int first, int removed, int inserted);
  // Brings the visible lines' states and colours up to date.
  void ShowVisibleLines();

  // What `line` starts in as lexed so far, or at once, lexing the lines
  // before it that are not yet known.
  PythonLexState StartState(int line) const { return states_.StartState(line); }
  PythonLexState StateAt(int line);
  bool Settled() const { return states_.Settled(); }

 private:
  static gboolean LexInIdle(gpointer self);
  bool LexSlice();
  void ScheduleIdle();
  void LexUpTo(int line);
  void ColourLine(int line);
  void MarkChanged(LineRange changed);
  LineSource Source() const;

  GtkTextView* view_;
  GtkTextBuffer* buffer_;
  const TextLines& lines_;
  GtkTextTag* hidden_;
  std::array<GtkTextTag*, 6> tags_{};
  HighlightStates states_;
  // Lines whose colours match their text and start state.
  std::vector<bool> coloured_;
  guint idle_ = 0;
  bool first_idle_slice_ = true;
};

}  // namespace tavuno
