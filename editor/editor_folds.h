#pragma once

#include <gtk/gtk.h>

#include "editor/model/fold_ranges.h"
#include "base/text_lines.h"

namespace tavuno {

enum class FoldMark { None, Open, Folded };

// Folding of indented blocks in a text view whose lines mirror `lines`: a
// folded block's body carries an invisible tag, so it moves with the text
// and a new text drops it.
class EditorFolds {
 public:
  EditorFolds(GtkTextView* view, const TextLines& lines, InsideString inside_string);
  ~EditorFolds();
  EditorFolds(const EditorFolds&) = delete;
  EditorFolds& operator=(const EditorFolds&) = delete;

  FoldMark MarkAt(int line) const;
  // Folds or unfolds the block that `header` opens; false when it opens none.
  bool Toggle(int header);
  GtkTextTag* HiddenTag() const { return hidden_; }

 private:
  static gboolean AfterExpose(GtkWidget*, GdkEventExpose* event, gpointer self);
  bool IsFolded(int header) const;

  GtkTextView* view_;
  GtkTextBuffer* buffer_;
  const TextLines& lines_;
  InsideString inside_string_;
  GtkTextTag* hidden_;
};

}  // namespace tavuno
