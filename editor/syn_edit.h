#pragma once

#include <gtksourceview/gtksource.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_lines.h"
#include "editor/model/blank_check.h"
#include "editor/model/code_zoom.h"
#include "editor/model/edit_history.h"
#include "editor/model/line_marks.h"
#include "editor/model/python_lexer.h"
#include "editor/model/python_syntax_error.h"
#include "widgets/control.h"

namespace tavuno {

class EditorBlankChecks;
class EditorBracketMatch;
class EditorFeature;
class EditorFolds;
class EditorGutter;
class EditorLexStates;
class EditorPythonColours;
class EditorPunctuation;
class EditorSyntaxCheck;

// The source editor. Its lines are bytes (the model every handler works on);
// the view shows them, with replacement marks where a line is not valid
// UTF-8. A line keeps its original bytes until the pupil edits that line.
class TSynEdit : public TControl {
 public:
  TSynEdit(std::string name, Bounds bounds);
  ~TSynEdit() override;

  std::string GetText() const { return lines_.GetText(); }
  // Each of these is one undo step.
  void SetText(std::string_view text);
  // Set text with lines that hold no breaks, without joining and splitting.
  void SetLines(std::vector<std::string> lines);
  void Clear();
  // A loaded file starts a fresh undo history.
  void LoadFromFile(const std::string& path);
  // Empties the editor while the window waits and gives the lines back
  // after, with no undo step either way: the history, the change bar and
  // the bookmarks are as before once the lines are back.
  std::vector<std::string> SetTextAside();
  void PutTextBack(std::vector<std::string> lines);
  int LineCount() const { return lines_.Count(); }
  std::string GetLine(int index) const { return lines_.Get(index); }
  void PutLine(int index, std::string line);
  void DeleteLine(int index);
  void SaveToFile(const std::string& path) const { lines_.SaveToFile(path); }
  const TextLines& Lines() const { return lines_; }
  // From now on `feature` hears of every change of the lines; it must stay
  // alive as long as the editor.
  void Attach(EditorFeature& feature);
  // What every attached feature, and the change bar, keep per line (see
  // EditorFeature::LinesKept); while no lines are set aside, each figure is
  // LineCount().
  std::vector<int> LinesKept() const;

  // Colours the text as Python from now on.
  void UsePythonHighlighter();
  // Also checks it as the pupil types, from the next change of the text on:
  // Chinese punctuation in code is underlined (F8 mends it) and python3
  // checks the syntax after a pause.
  void CheckPythonWhileTyping();
  // The changed lines count as saved from now on (green in the change bar).
  void MarkSaved() {
    changes_.MarkSaved();
    QueueGutterDraw();
  }

  void Undo();
  void Redo();
  // Sets bookmark `number` (0 to 9) on the caret's line, or clears it there.
  void ToggleBookmark(int number);
  void GotoBookmark(int number);
  // The code's font size in pixels; zooming goes by steps within the
  // smallest and largest size and tells OnCodeFontSizeChanged.
  int CodeFontSize() const { return code_font_size_; }
  void SetCodeFontSize(int size);
  void ZoomCode(int steps);
  // Moves the selected lines (or the caret's line) by one indent step.
  void IndentSelection();
  void UnindentSelection();
  // Puts ASCII in place of the Chinese punctuation in code, in one undo
  // step; false when there was none.
  bool FixChinesePunctuation();
  // What hovering the text at `line`, byte `index` of what the view shows,
  // explains; empty for nothing.
  std::string HintAt(int line, int index) const;
  // The error that the last syntax check marked, and whether one runs now.
  std::optional<PythonSyntaxError> SyntaxErrorShown() const;
  bool SyntaxChecking() const;
  // Folds or unfolds the block that `line` opens; false when it opens none.
  bool ToggleFold(int line);

  // Checks the blanks the pupil fills in against `reference_lines`, the
  // unblanked code; called after each blank click. Any new whole text ends
  // the checking, and so does undoing the blank click.
  void StartBlankCheck(const std::vector<std::string>& reference_lines);
  void EndBlankCheck();
  bool BlankCheckActive() const;
  BlankVerdict BlankVerdictOn(int line) const;
  // What the marks column shows of the line's checks, and what that means.
  LineCheck CheckMarkOn(int line) const;
  std::string MarkHintOn(int line) const;

  LineChange ChangeAt(int line) const { return changes_.At(line); }
  std::optional<int> BookmarkLine(int number) const { return bookmarks_.LineOf(number); }
  bool IsFolded(int line) const;

  GtkWidget* Inner() const override { return view_; }
  GtkTextBuffer* Buffer() const;

  std::function<void()> OnChange;
  std::function<void()> OnDblClick;
  // The number of checked lines filled in right, and of all checked lines,
  // whenever either changes while blanks are checked.
  std::function<void(int right, int checked)> OnBlankCheckCount;
  std::function<void()> OnBlankCheckEnded;
  // The pupil's own edit left the editor without a line, and an undo that
  // gave those lines back; what is typed into the empty editor is new.
  std::function<void()> OnEmptiedByPupil;
  std::function<void()> OnEmptyingUndone;
  std::function<void(int size)> OnCodeFontSizeChanged;

 private:
  static void BeforeInsert(GtkTextBuffer*, GtkTextIter* where, gchar* text, gint length,
                           gpointer self);
  static void AfterInsert(GtkTextBuffer*, GtkTextIter* end, gchar*, gint, gpointer self);
  static void BeforeDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer self);
  static void AfterDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer self);
  static void BufferChanged(GtkTextBuffer*, gpointer self);
  static void BeginUserAction(GtkTextBuffer*, gpointer self);
  static void EndUserAction(GtkTextBuffer*, gpointer self);
  static void MarkSet(GtkTextBuffer*, GtkTextIter*, GtkTextMark* mark, gpointer self);
  static gboolean ButtonPressed(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean KeyPressed(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean BeforeDrawn(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean Scrolled(GtkWidget*, GdkEventScroll* event, gpointer self);
  void ShowCodeFont();
  static gboolean QueryTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                               gpointer self);
  static void PopulatePopup(GtkTextView*, GtkMenu* menu, gpointer self);
  static gboolean Refresh(gpointer self);

  // A new whole text: one undo step, nothing changed in the change bar.
  void TakeWholeText(TextLines fresh);
  // Nothing done so far can be undone.
  void ForgetHistory();
  static void ViewMapped(GtkWidget*, gpointer self);
  void FillView();
  // Shows the model anew in the view.
  void ShowAllLines();
  // Takes lines first .. first + count - 1 of the view into the model in
  // place of `replaced` model lines starting at `first`.
  void TakeViewLines(int first, int count, int replaced);
  std::string ViewLine(int index) const;
  // Applies an edit of the program to the model and the view, unrecorded.
  void ApplyEdit(const LineEdit& edit);
  void ShowEditInView(const LineEdit& edit);
  // The one way an edit reaches the model's lines; ModelReplaced then
  // moves everything that follows them: states, marks, bookmarks.
  void ReplaceModelLines(const LineEdit& edit);
  void ModelReplaced(const LineEdit& edit);
  void RecordProgramEdit(LineEdit edit, CaretPlace after);
  // Several separate line edits as one undo step.
  void RecordProgramEdits(std::vector<LineEdit> edits);
  // Called after each step of the pupil's is recorded.
  void NoteEmptying();
  void ReplaceSelectedLines(bool indent);
  // The start state of `line`, lexing what comes before it as needed.
  PythonLexState StartStateOf(int line);
  // Selects what a double-click at the text window's point means to select.
  void SelectDoubleClicked(int window_x, int window_y);
  // The keys of a Python editor: Enter keeps the indentation, Tab and
  // Backspace in the leading spaces go by levels.
  bool Composing() const { return composing_; }
  static void PreeditChanged(GtkTextView*, gchar* preedit, gpointer self);
  std::string ViewTextBeforeCaret() const;
  void TypeAtCaret(const std::string& text, int erase_before);
  void BreakLineKeepingIndent();
  void IndentAtCaret();
  bool UnindentAtCaret();
  void FollowCaretLine();
  void StartPythonChecks();
  template <typename Notice>
  void TellFeatures(Notice notice);
  void ScheduleRefresh();
  void QueueGutterDraw();
  CaretPlace Caret() const;
  void PlaceCaret(CaretPlace place);

  GtkWidget* view_;
  // Ours as long as the view, which lets go of it when the window is
  // destroyed before this object: a syntax check may still answer then.
  GtkTextBuffer* buffer_;
  TextLines lines_;
  EditHistory history_;
  // GtkSourceView's own undo and redo run history_.
  GtkSourceUndoManager* undo_manager_ = nullptr;
  ChangeMarks changes_;
  Bookmarks bookmarks_;
  std::unique_ptr<EditorFolds> folds_;
  std::unique_ptr<EditorGutter> gutter_;
  std::unique_ptr<EditorLexStates> lex_states_;
  std::unique_ptr<EditorPythonColours> python_colours_;
  std::unique_ptr<EditorBlankChecks> blank_checks_;
  std::unique_ptr<EditorBracketMatch> bracket_match_;
  // The visible editor's Python checks, along with its lexer states.
  std::unique_ptr<EditorPunctuation> punctuation_;
  std::unique_ptr<EditorSyntaxCheck> syntax_check_;
  // Every feature above that follows the lines, in the order attached.
  std::vector<EditorFeature*> features_;
  // While the lines are set aside the editor shows none; the caret's place
  // comes back with them.
  bool aside_ = false;
  CaretPlace caret_before_aside_{0, 0};
  bool check_python_ = false;
  // An input method shows text it has not committed yet.
  bool composing_ = false;
  // From a change of the lines until every feature has heard of it.
  bool changing_lines_ = false;
  // The caret's line when the view was last refreshed.
  int caret_line_ = 0;
  // While the program itself changes the view, the view's edits are not
  // taken back into the model.
  bool updating_view_ = false;
  // A hidden editor keeps only its lines; the view is filled when it shows.
  bool view_stale_ = false;
  int edit_first_line_ = 0;
  int edit_last_line_ = 0;
  int view_lines_before_ = 0;
  // The pupil's action being recorded as one undo step, and whether it was
  // a single character typed or erased (those run together).
  int user_action_depth_ = 0;
  std::optional<EditStep> open_step_;
  int step_changes_ = 0;
  EditKind step_kind_ = EditKind::Other;
  guint refresh_idle_ = 0;
  // The undo steps, oldest first, with which the pupil emptied the editor.
  std::vector<std::uint64_t> emptying_steps_;
  int code_font_size_ = kDesignCodeFontSize;
};

}  // namespace tavuno
