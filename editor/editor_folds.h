#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "base/text_lines.h"
#include "editor/editor_feature.h"
#include "editor/model/fold_ranges.h"

namespace tavuno {

enum class FoldMark { None, Open, Folded };

// Folding of indented blocks in a text view whose lines mirror `lines`: a
// folded block's body carries an invisible tag, so it moves with the text
// and a new text drops it. Lines set aside come back with their folds.
class EditorFolds : public EditorFeature {
 public:
  EditorFolds(GtkTextView* view, const TextLines& lines, InsideString inside_string);
  ~EditorFolds();
  EditorFolds(const EditorFolds&) = delete;
  EditorFolds& operator=(const EditorFolds&) = delete;

  FoldMark MarkAt(int line) const;
  // Folds or unfolds the block that `header` opens; false when it opens none.
  bool Toggle(int header);
  GtkTextTag* HiddenTag() const { return hidden_; }

  void SetAside() override;
  void PutBack() override;

 private:
  static gboolean AfterDrawn(GtkWidget*, cairo_t* cr, gpointer self);
  bool IsFolded(int header) const;

  GtkTextView* view_;
  GtkTextBuffer* buffer_;
  const TextLines& lines_;
  InsideString inside_string_;
  GtkTextTag* hidden_;
  // The header lines of the blocks folded when the lines were set aside.
  std::vector<int> folded_aside_;
};

}  // namespace tavuno
