#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "base/text_lines.h"
#include "editor/editor_feature.h"
#include "editor/model/highlight_states.h"
#include "editor/model/python_lexer.h"

namespace tavuno {

// The state each Python line of a text view mirroring `lines` starts in
// (code, or inside a string), which the folds, the bracket pair, the
// punctuation underline and Enter go by. The states follow the edits; the
// lines in sight are lexed before they are drawn, the rest of a large text
// in idle time. The colours are GtkSourceView's.
class EditorLexStates : public EditorFeature {
 public:
  EditorLexStates(GtkTextView* view, const TextLines& lines, GtkTextTag* hidden);
  ~EditorLexStates() override;
  EditorLexStates(const EditorLexStates&) = delete;
  EditorLexStates& operator=(const EditorLexStates&) = delete;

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
  void Refresh() override { LexVisibleLines(); }
  void BeforeDraw() override { LexVisibleLines(); }
  std::vector<int> LinesKept() const override { return {states_.LineCount()}; }
  void Replace(int first, int removed, int inserted);
  void LexVisibleLines();

  // What `line` starts in as lexed so far, or at once, lexing the lines
  // before it that are not yet known.
  PythonLexState StartState(int line) const { return states_.StartState(line); }
  PythonLexState StateAt(int line);
  bool Settled() const { return states_.Settled(); }

  // Lines whose start state was found to differ from what it was taken to
  // be, once they are lexed.
  std::function<void(LineRange)> on_states_changed;

 private:
  static gboolean LexInIdle(gpointer self);
  bool LexSlice();
  void ScheduleIdle();
  void LexUpTo(int line);
  void StatesChanged(LineRange changed) const;
  LineSource Source() const;

  GtkTextView* view_;
  const TextLines& lines_;
  GtkTextTag* hidden_;
  HighlightStates states_;
  guint idle_ = 0;
  bool first_idle_slice_ = true;
};

}  // namespace tavuno
