#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <vector>

#include "base/text_lines.h"
#include "editor/editor_feature.h"
#include "editor/model/chinese_punctuation.h"
#include "editor/model/highlight_states.h"

namespace tavuno {

// A wavy underline under the Chinese punctuation in the code of a text view
// whose lines mirror `lines`; strings and comments are left alone. Lines are
// underlined as they come into sight, and again when they change or start in
// another state (a quote opened above them turns their code into a string).
class EditorPunctuation : public EditorFeature {
 public:
  EditorPunctuation(GtkTextView* view, const TextLines& lines, GtkTextTag* hidden,
                    StartStateSource start_state);
  EditorPunctuation(const EditorPunctuation&) = delete;
  EditorPunctuation& operator=(const EditorPunctuation&) = delete;

  void TextReplaced() override { ForgetAll(); }
  void LinesEdited(const LineEdit& edit) override;
  void SetAside() override { underlined_.clear(); }
  void PutBack() override { ForgetAll(); }
  void Refresh() override { UnderlineVisibleLines(); }
  void BeforeDraw() override { UnderlineVisibleLines(); }
  std::vector<int> LinesKept() const override { return {static_cast<int>(underlined_.size())}; }

  // The Chinese punctuation in the code of `line` as the view shows it.
  std::vector<ChinesePunctuation> On(int line) const;

 private:
  void ForgetAll();
  void UnderlineVisibleLines();
  void UnderlineLine(int line, PythonLexState start);

  GtkTextView* view_;
  GtkTextBuffer* buffer_;
  const TextLines& lines_;
  GtkTextTag* hidden_;
  StartStateSource start_state_;
  GtkTextTag* tag_;
  // The start state each line was underlined for; none while it is not.
  std::vector<std::optional<PythonLexState>> underlined_;
};

}  // namespace tavuno
