#pragma once

#include <gtksourceview/gtksource.h>

#include <array>
#include <vector>

#include "base/text_lines.h"
#include "editor/editor_feature.h"
#include "editor/editor_lex_states.h"

namespace tavuno {

// GtkSourceView colours a line in time that grows with the square of its
// length: one line of a long list takes minutes. While the text holds a line
// longer than kLongestDecoratedLine, its colouring is off and these tags
// colour the other lines in the same style scheme, from the editor's own
// lexer; the long lines stay plain. Lines are coloured as they come into
// sight.
class EditorLongLineColours : public EditorFeature {
 public:
  EditorLongLineColours(GtkSourceView* view, const TextLines& lines, GtkTextTag* hidden,
                        EditorLexStates& states);
  EditorLongLineColours(const EditorLongLineColours&) = delete;
  EditorLongLineColours& operator=(const EditorLongLineColours&) = delete;

  void TextReplaced() override { Recount(); }
  void LinesEdited(const LineEdit& edit) override;
  void SetAside() override;
  void PutBack() override { Recount(); }
  void Refresh() override { ShowVisibleLines(); }
  void BeforeDraw() override { ShowVisibleLines(); }
  std::vector<int> LinesKept() const override { return {static_cast<int>(coloured_.size())}; }

  // Whether these tags colour the text now, in place of GtkSourceView.
  bool Colouring() const { return colouring_; }

 private:
  void Recount();
  void ColourOurselves(bool colour);
  void ShowVisibleLines();
  void ColourLine(int line);

  GtkTextView* view_;
  GtkTextBuffer* buffer_;
  const TextLines& lines_;
  GtkTextTag* hidden_;
  EditorLexStates& states_;
  // Indexed by PythonToken.
  std::array<GtkTextTag*, 6> tags_{};
  int long_lines_ = 0;
  bool colouring_ = false;
  // Lines whose colours match their text and start state.
  std::vector<bool> coloured_;
};

}  // namespace tavuno
