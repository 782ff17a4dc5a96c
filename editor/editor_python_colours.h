#pragma once

#include <gtksourceview/gtksource.h>

#include <array>
#include <optional>
#include <vector>

#include "base/text_lines.h"
#include "editor/editor_feature.h"
#include "editor/editor_lex_states.h"

namespace tavuno {

// Colours the Python code of a text view whose lines mirror `lines`: most
// texts through GtkSourceView's Python 3 language in Tavuno's style scheme.
// GtkSourceView lexes a line in time that grows with the square of its
// length (one line of a long list takes minutes, and then it gives up with
// a critical warning), and it lexes whether or not it colours. So while the
// text holds a line longer than kLongestDecoratedLine the buffer has no
// language, and tags in the same scheme's colours colour the other lines
// from the editor's own lexer as they come into sight; the long lines stay
// plain.
class EditorPythonColours : public EditorFeature {
 public:
  EditorPythonColours(GtkSourceView* view, const TextLines& lines, GtkTextTag* hidden,
                      EditorLexStates& states);
  ~EditorPythonColours() override;
  EditorPythonColours(const EditorPythonColours&) = delete;
  EditorPythonColours& operator=(const EditorPythonColours&) = delete;

  void TextReplaced() override { Recount(); }
  void LinesEdited(const LineEdit& edit) override;
  void SetAside() override;
  void PutBack() override { Recount(); }
  void Refresh() override { ShowVisibleLines(); }
  void BeforeDraw() override { ShowVisibleLines(); }
  std::vector<int> LinesKept() const override { return {static_cast<int>(coloured_.size())}; }

 private:
  void Recount();
  void ColourOurselves(bool colour);
  void ShowVisibleLines();
  void ColourLine(int line);
  static gboolean FirstDrawn(GtkWidget*, cairo_t*, gpointer self);
  static gboolean TakeLanguage(gpointer self);

  GtkTextView* view_;
  GtkTextBuffer* buffer_;
  const TextLines& lines_;
  GtkTextTag* hidden_;
  EditorLexStates& states_;
  // Indexed by PythonToken.
  std::array<GtkTextTag*, 6> tags_{};
  int long_lines_ = 0;
  // Whether the tags colour the text now, in place of GtkSourceView; none
  // before the first text is counted.
  std::optional<bool> colouring_;
  // Lines whose colours match their text and start state.
  std::vector<bool> coloured_;
  // The language waits for the view's first frame.
  bool drawn_ = false;
  gulong first_draw_handler_ = 0;
  guint language_idle_ = 0;
};

}  // namespace tavuno
