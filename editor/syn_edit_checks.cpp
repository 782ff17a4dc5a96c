// The checks of the pupil's work while they type, as the editor offers them:
// blanks, Chinese punctuation and Python's syntax, with their tooltips.
#include "base/callback_guard.h"
#include "editor/editor_blank_checks.h"
#include "editor/editor_folds.h"
#include "editor/editor_punctuation.h"
#include "editor/editor_syntax_check.h"
#include "editor/model/chinese_punctuation.h"
#include "editor/syn_edit.h"

namespace tavuno {

void TSynEdit::CheckPythonWhileTyping() {
  UsePythonHighlighter();
  check_python_ = true;
}

// The text the editor held when checking was asked for (the installation
// guide) is prose, not a program: it is checked once it changes.
void TSynEdit::StartPythonChecks() {
  if (!check_python_ || syntax_check_) return;
  punctuation_ =
      std::make_unique<EditorPunctuation>(GTK_TEXT_VIEW(view_), lines_, folds_->HiddenTag(),
                                          [this](int line) { return StartStateOf(line); });
  Attach(*punctuation_);
  syntax_check_ = std::make_unique<EditorSyntaxCheck>(GTK_TEXT_VIEW(view_), lines_,
                                                      [this] { QueueGutterDraw(); });
  Attach(*syntax_check_);
}

void TSynEdit::StartBlankCheck(const std::vector<std::string>& reference_lines) {
  // Before any exercise is loaded the reference copy holds a placeholder
  // that nothing was blanked from.
  if (reference_lines == std::vector<std::string>{"SynEdit1"}) {
    blank_checks_->End();
    return;
  }
  // The blank click's own new text, when it blanked anything; a click that
  // blanked nothing more leaves the step of the last one in charge.
  const EditStep* last = history_.LastStep();
  std::uint64_t blank_step = last && last->kind == EditKind::WholeText ? last->id : 0;
  blank_checks_->Start(reference_lines, blank_step);
}

void TSynEdit::EndBlankCheck() { blank_checks_->End(); }

bool TSynEdit::BlankCheckActive() const { return blank_checks_->Active(); }

BlankVerdict TSynEdit::BlankVerdictOn(int line) const { return blank_checks_->VerdictOn(line); }

LineCheck TSynEdit::CheckMarkOn(int line) const {
  if (syntax_check_ && syntax_check_->MarkedLine() == line) return LineCheck::SyntaxError;
  switch (blank_checks_->VerdictOn(line)) {
    case BlankVerdict::Right:
      return LineCheck::Right;
    case BlankVerdict::Wrong:
      return LineCheck::Wrong;
    case BlankVerdict::Open:
      break;
  }
  return LineCheck::NoMark;
}

bool TSynEdit::FixChinesePunctuation() {
  if (!punctuation_) return false;
  std::vector<LineEdit> edits;
  PythonLexState state = PythonLexState::Code;
  for (int line = 0; line < lines_.Count(); ++line) {
    const std::string& text = lines_.Lines()[static_cast<std::size_t>(line)];
    std::string fixed = ReplaceChinesePunctuation(text, state, &state);
    if (fixed != text) edits.push_back({line, {text}, {std::move(fixed)}});
  }
  if (edits.empty()) return false;
  RecordProgramEdits(std::move(edits));
  return true;
}

std::optional<PythonSyntaxError> TSynEdit::SyntaxErrorShown() const {
  return syntax_check_ ? syntax_check_->Error() : std::nullopt;
}

bool TSynEdit::SyntaxChecking() const { return syntax_check_ && syntax_check_->Checking(); }

std::string TSynEdit::HintAt(int line, int index) const {
  if (!syntax_check_ || !punctuation_ || line < 0 || line >= lines_.Count()) return {};
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line_index(Buffer(), &at, line, index);
  std::string syntax = syntax_check_->HintAt(line, gtk_text_iter_get_line_offset(&at));
  if (!syntax.empty()) return syntax;
  for (const ChinesePunctuation& found : punctuation_->On(line)) {
    if (index >= found.start && index < found.start + found.length) {
      return ChinesePunctuationHint(found);
    }
  }
  return {};
}

// The same mark that CheckMarkOn gives the line: a syntax error first.
std::string TSynEdit::MarkHintOn(int line) const {
  if (syntax_check_ && CheckMarkOn(line) == LineCheck::SyntaxError) {
    return syntax_check_->HintOnLine(line);
  }
  return blank_checks_->HintOn(line);
}

gboolean TSynEdit::QueryTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                                gpointer self) {
  return RunGuarded("query tooltip in the editor", gboolean{FALSE}, [&]() -> gboolean {
    auto* editor = static_cast<TSynEdit*>(self);
    if (keyboard) return FALSE;
    GtkTextView* view = GTK_TEXT_VIEW(editor->view_);
    // The gutter's columns give their own tooltips.
    if (x < gtk_text_view_get_border_window_size(view, GTK_TEXT_WINDOW_LEFT)) return FALSE;
    if (!editor->syntax_check_) return FALSE;
    int buffer_x = 0, buffer_y = 0;
    gtk_text_view_window_to_buffer_coords(view, GTK_TEXT_WINDOW_WIDGET, x, y, &buffer_x, &buffer_y);
    GtkTextIter at;
    int trailing = 0;
    gtk_text_view_get_iter_at_position(view, &at, &trailing, buffer_x, buffer_y);
    // Only the character under the pointer, not the nearest one on the line.
    GdkRectangle place;
    gtk_text_view_get_iter_location(view, &at, &place);
    if (buffer_x < place.x || buffer_x >= place.x + std::max(place.width, 1)) return FALSE;
    const std::string hint =
        editor->HintAt(gtk_text_iter_get_line(&at), gtk_text_iter_get_line_index(&at));
    if (hint.empty()) return FALSE;
    gtk_tooltip_set_text(tooltip, hint.c_str());
    return TRUE;
  });
}

void TSynEdit::PopulatePopup(GtkTextView*, GtkMenu* menu, gpointer self) {
  RunGuarded("populate popup in the editor", [&] {
    auto* editor = static_cast<TSynEdit*>(self);
    if (!editor->syntax_check_) return;
    GtkWidget* separator = gtk_separator_menu_item_new();
    GtkWidget* item = gtk_menu_item_new_with_label("改正中文标点 (F8)");
    g_signal_connect_swapped(item, "activate", G_CALLBACK(+[](gpointer editor) {
                               RunGuarded("the punctuation fix in the editor's menu", [editor] {
                                 static_cast<TSynEdit*>(editor)->FixChinesePunctuation();
                               });
                             }),
                             editor);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), separator);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(separator);
    gtk_widget_show(item);
  });
}

}  // namespace tavuno
