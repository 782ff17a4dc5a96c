#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "base/text_lines.h"
#include "editor/editor_feature.h"
#include "editor/model/highlight_states.h"

namespace tavuno {

// Shows the bracket at the caret and its partner in bold, in a text view
// whose lines mirror `lines`; brackets in strings and comments do not count.
class EditorBracketMatch : public EditorFeature {
 public:
  EditorBracketMatch(GtkTextView* view, const TextLines& lines, StartStateSource start_state);
  EditorBracketMatch(const EditorBracketMatch&) = delete;
  EditorBracketMatch& operator=(const EditorBracketMatch&) = delete;

  void Refresh() override { ShowPairAtCaret(); }

 private:
  void ShowPairAtCaret();
  void RemovePair();

  GtkTextBuffer* buffer_;
  const TextLines& lines_;
  StartStateSource start_state_;
  GtkTextTag* tag_;
  // Where the bold pair stands now; the marks move with the text.
  std::vector<GtkTextMark*> marks_;
};

}  // namespace tavuno
