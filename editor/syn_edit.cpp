/*
 * Keeps a text as model lines and a GTK source view of it in step, in both directions. Program
 * edits, undo and redo go through ApplyEdit, which changes the view and then the model; typed
 * changes reach the view first, and TakeViewLines reads them back into the model. Both ways meet
 * in ReplaceModelLines, which shifts marks and bookmarks and tells the attached features. The flag
 * updating_view_ keeps the editor's own view changes from being read back as typing, and
 * view_stale_ means the view must be filled before its positions count.
 */
#include "editor/syn_edit.h"

#include <gtksourceview/gtksource.h>

#include <algorithm>
#include <stdexcept>

#include "base/callback_guard.h"
#include "base/display_text.h"
#include "base/errors.h"
#include "editor/editor_blank_checks.h"
#include "editor/editor_bracket_match.h"
#include "editor/editor_feature.h"
#include "editor/editor_folds.h"
#include "editor/editor_font.h"
#include "editor/editor_gutter.h"
#include "editor/editor_lex_states.h"
#include "editor/editor_punctuation.h"
#include "editor/editor_python_colours.h"
#include "editor/editor_source_style.h"
#include "editor/editor_syntax_check.h"
#include "editor/editor_undo_manager.h"
#include "editor/editor_view_lines.h"
#include "editor/model/block_indent.h"

namespace tavuno {
namespace {

// Also true for a single-quoted string carried over by a backslash, not just for triple-quoted
// ones.
bool InsideMultilineString(PythonLexState state) { return state != PythonLexState::Code; }

// Marks the lines as between their change and the features hearing of it.
class ChangingLines {
 public:
  explicit ChangingLines(bool& changing) : changing_(changing) { changing_ = true; }
  // Runs when an exception leaves the scope too, so Attach is not blocked for good. It clears the
  // flag without restoring an earlier value, so two of these on one flag must not nest.
  ~ChangingLines() { changing_ = false; }
  ChangingLines(const ChangingLines&) = delete;
  ChangingLines& operator=(const ChangingLines&) = delete;

 private:
  bool& changing_;
};

}  // namespace

// Features are attached in the order in which they are to hear of changes. The callbacks given to
// them capture this and look members up when called, so they may name members that are filled
// later.
TSynEdit::TSynEdit(std::string name, Bounds bounds)
    : TControl(std::move(name), NewDesignScrolledWindow(GTK_POLICY_AUTOMATIC), bounds),
      view_(gtk_source_view_new()),
      buffer_(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_))) {
  // Held until the editor's own handlers are gone, whoever destroys the
  // widget tree first.
  g_object_ref(view_);
  g_object_ref(buffer_);
  gtk_container_add(GTK_CONTAINER(Outer()), view_);
  ShowCodeFont();
  KeepTextAliased(GTK_TEXT_VIEW(view_));
  GtkTextBuffer* buffer = Buffer();
  UseEditorSourceSettings(GTK_SOURCE_VIEW(view_));
  // The undo history is ours: a load starts it afresh, an AI answer is one
  // step, and the blank checks follow its steps.
  undo_manager_ =
      NewUndoManager({[this] { return history_.CanUndo(); }, [this] { return history_.CanRedo(); },
                      [this] { Undo(); }, [this] { Redo(); }, [this] { ForgetHistory(); }});
  gtk_source_buffer_set_undo_manager(GTK_SOURCE_BUFFER(buffer), undo_manager_);
  history_.on_change = [this] { NoteHistoryChanged(undo_manager_); };
  // The lexer states are missing until UsePythonHighlighter runs, so they are tested at each call;
  // without them no line counts as inside a string.
  folds_ = std::make_unique<EditorFolds>(GTK_TEXT_VIEW(view_), lines_, [this](int line) {
    return lex_states_ && InsideMultilineString(lex_states_->StartState(line));
  });
  gutter_ = std::make_unique<EditorGutter>(
      GTK_SOURCE_VIEW(view_),
      GutterSource{
          [this] { return lines_.Count(); }, [this](int line) { return changes_.At(line); },
          [this](int line) { return bookmarks_.NumberOn(line); },
          [this](int line) { return folds_->MarkAt(line); }, [this](int line) { ToggleFold(line); },
          [this](int line) { return CheckMarkOn(line); },
          [this](int line) { return MarkHintOn(line); },
          [this](int line) { return DisplayText(lines_.Get(line)); }});
  blank_checks_ = std::make_unique<EditorBlankChecks>(lines_, [this] { QueueGutterDraw(); });
  bracket_match_ = std::make_unique<EditorBracketMatch>(
      GTK_TEXT_VIEW(view_), lines_, [this](int line) { return StartStateOf(line); });
  Attach(*folds_);
  Attach(*gutter_);
  Attach(*blank_checks_);
  Attach(*bracket_match_);
  blank_checks_->on_count = [this](int right, int checked) {
    if (OnBlankCheckCount) OnBlankCheckCount(right, checked);
  };
  blank_checks_->on_ended = [this] {
    if (OnBlankCheckEnded) OnBlankCheckEnded();
  };
  // Text signals are connected twice. The handler before GTK's own still sees the old line numbers
  // and line count, the one after it sees the new text; the pair passes its findings on through
  // members.
  g_signal_connect(buffer, "insert-text", G_CALLBACK(BeforeInsert), this);
  g_signal_connect_after(buffer, "insert-text", G_CALLBACK(AfterInsert), this);
  g_signal_connect(buffer, "delete-range", G_CALLBACK(BeforeDelete), this);
  g_signal_connect_after(buffer, "delete-range", G_CALLBACK(AfterDelete), this);
  g_signal_connect(buffer, "changed", G_CALLBACK(BufferChanged), this);
  g_signal_connect(buffer, "begin-user-action", G_CALLBACK(BeginUserAction), this);
  g_signal_connect(buffer, "end-user-action", G_CALLBACK(EndUserAction), this);
  g_signal_connect(buffer, "mark-set", G_CALLBACK(MarkSet), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(ButtonPressed), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(KeyPressed), this);
  g_signal_connect(view_, "draw", G_CALLBACK(BeforeDrawn), this);
  g_signal_connect(view_, "map", G_CALLBACK(ViewMapped), this);
  g_signal_connect(view_, "query-tooltip", G_CALLBACK(QueryTooltip), this);
  g_signal_connect(view_, "scroll-event", G_CALLBACK(Scrolled), this);
  g_signal_connect(view_, "populate-popup", G_CALLBACK(PopulatePopup), this);
  g_signal_connect(view_, "preedit-changed", G_CALLBACK(PreeditChanged), this);
  // GTK sends query-tooltip only to widgets that have this set.
  gtk_widget_set_has_tooltip(view_, TRUE);
  SetAccessibleName("代码编辑器");
}

// The idle source and the signal handlers hold a bare pointer to the editor, so they go first. The
// history callback and the undo manager are cut off before the features are destroyed.
TSynEdit::~TSynEdit() {
  if (refresh_idle_) g_source_remove(refresh_idle_);
  g_signal_handlers_disconnect_by_data(Buffer(), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  history_.on_change = nullptr;
  gtk_source_buffer_set_undo_manager(GTK_SOURCE_BUFFER(Buffer()), nullptr);
  g_object_unref(undo_manager_);
  blank_checks_.reset();
  bracket_match_.reset();
  syntax_check_.reset();
  punctuation_.reset();
  // The colours were made with a reference to the lexer states, so they go before them; likewise
  // the gutter, whose callbacks ask the folds, goes before the folds.
  python_colours_.reset();
  lex_states_.reset();
  gutter_.reset();
  folds_.reset();
  g_object_unref(view_);
  g_object_unref(buffer_);
}

// The list holds bare pointers and is never pruned, so an attached feature must live as long as
// changes can still be told.
void TSynEdit::Attach(EditorFeature& feature) {
  // Made from lines that already hold the change, it would hear of the
  // change once more and keep state for lines that are not there.
  if (changing_lines_) throw std::logic_error("an editor feature attached amid a change");
  features_.push_back(&feature);
}

// Runs in attaching order, so a feature can rely on those attached earlier having heard the same
// notice.
template <typename Notice>
void TSynEdit::TellFeatures(Notice notice) {
  for (EditorFeature* feature : features_) notice(*feature);
}

// The count of the change marks comes first, then those of the features in attaching order; a
// feature may report several or none.
std::vector<int> TSynEdit::LinesKept() const {
  std::vector<int> kept{changes_.LineCount()};
  for (const EditorFeature* feature : features_) {
    const std::vector<int> counts = feature->LinesKept();
    kept.insert(kept.end(), counts.begin(), counts.end());
  }
  return kept;
}

GtkTextBuffer* TSynEdit::Buffer() const { return buffer_; }

// A second call does nothing. The states are attached before the colours that read them, so they
// have taken in an edit by the time the colours hear of it. Attach throws if this is called amid a
// change.
void TSynEdit::UsePythonHighlighter() {
  if (lex_states_) return;
  lex_states_ =
      std::make_unique<EditorLexStates>(GTK_TEXT_VIEW(view_), lines_, folds_->HiddenTag());
  Attach(*lex_states_);
  python_colours_ = std::make_unique<EditorPythonColours>(GTK_SOURCE_VIEW(view_), lines_,
                                                          folds_->HiddenTag(), *lex_states_);
  Attach(*python_colours_);
}

PythonLexState TSynEdit::StartStateOf(int line) {
  return lex_states_ ? lex_states_->StateAt(line) : PythonLexState::Code;
}

void TSynEdit::SetText(std::string_view text) {
  TextLines fresh;
  fresh.SetText(text);
  TakeWholeText(std::move(fresh));
}

void TSynEdit::SetLines(std::vector<std::string> lines) {
  TakeWholeText(TextLines(std::move(lines)));
}

void TSynEdit::Clear() { TakeWholeText(TextLines()); }

// The file is read into a separate object, so if reading throws, the text, view and history stay
// as they were.
void TSynEdit::LoadFromFile(const std::string& path) {
  TextLines fresh;
  fresh.LoadFromFile(path);
  TakeWholeText(std::move(fresh));
  // Another exercise: undo must not bring the last one's text back under
  // this one's title, where Save would store it.
  ForgetHistory();
}

// The ids in emptying_steps_ name steps of the history, so the two are cleared together.
void TSynEdit::ForgetHistory() {
  history_.Clear();
  emptying_steps_.clear();
}

// Moves the lines out to the caller, who must hand them to PutTextBack; a second call before that
// throws. History, change marks and bookmarks are not touched, because the text is expected back
// unchanged.
std::vector<std::string> TSynEdit::SetTextAside() {
  if (aside_) throw std::logic_error("the editor's text is already set aside");
  caret_before_aside_ = Caret();
  // Told while the lines are still there, so that a feature can keep what
  // it shows of them.
  TellFeatures([](EditorFeature& feature) { feature.SetAside(); });
  std::vector<std::string> aside = std::move(lines_).TakeLines();
  // Moving from lines_ leaves its content unspecified, so it is emptied explicitly before the view
  // reads it.
  lines_.Clear();
  aside_ = true;
  ShowAllLines();
  return aside;
}

void TSynEdit::PutTextBack(std::vector<std::string> lines) {
  lines_.Assign(std::move(lines));
  aside_ = false;
  ShowAllLines();
  // The caret stands where it stood, so the lines it passed over on the way
  // to the empty text's start count as left by nobody.
  if (!view_stale_) PlaceCaret(caret_before_aside_);
  caret_line_ = caret_before_aside_.line;
  TellFeatures([](EditorFeature& feature) { feature.PutBack(); });
  ScheduleRefresh();
}

// All whole-text changes end here. The checks are started before the ChangingLines guard, under
// which Attach throws, and the caret is read while the view still shows the old text.
void TSynEdit::TakeWholeText(TextLines fresh) {
  StartPythonChecks();
  const CaretPlace before = Caret();
  ChangingLines changing(changing_lines_);
  std::swap(lines_, fresh);
  // `fresh` now holds the old lines and goes away here: the undo step takes
  // them over instead of copying a whole text.
  ShowAllLines();
  history_.Record({EditKind::WholeText, {{0, std::move(fresh).TakeLines(), {}}}, before, {0, 0}});
  changes_.Reset(lines_.Count());
  bookmarks_.Clear();
  TellFeatures([](EditorFeature& feature) { feature.TextReplaced(); });
  ScheduleRefresh();
}

// Writing to index 0 of an empty text adds its first line; any other index must name an existing
// line. The edit then removes nothing in the first case and the old line in the second, so undo
// restores either.
void TSynEdit::PutLine(int index, std::string line) {
  const bool appends = index == 0 && lines_.Count() == 0;
  if (!appends && (index < 0 || index >= lines_.Count())) throw InvalidIndexError(index);
  LineEdit edit{index, {}, {std::move(line)}};
  if (!appends) edit.removed.push_back(lines_.Get(index));
  RecordProgramEdit(std::move(edit), Caret());
}

void TSynEdit::DeleteLine(int index) {
  if (index < 0 || index >= lines_.Count()) throw InvalidIndexError(index);
  RecordProgramEdit({index, {lines_.Get(index)}, {}}, Caret());
}

// The caller supplies the caret that redo will restore. PutLine and DeleteLine pass the one read
// before the edit, whereas RecordProgramEdits reads it after its edits.
void TSynEdit::RecordProgramEdit(LineEdit edit, CaretPlace after) {
  const CaretPlace before = Caret();
  ApplyEdit(edit);
  history_.Record({EditKind::Other, {std::move(edit)}, before, after});
}

// Makes a single undo step of the whole list. The edits are applied in turn, so line numbers in a
// later one must count the lines as the earlier ones left them.
void TSynEdit::RecordProgramEdits(std::vector<LineEdit> edits) {
  if (edits.empty()) return;
  const CaretPlace before = Caret();
  for (const LineEdit& edit : edits) ApplyEdit(edit);
  history_.Record({EditKind::Other, std::move(edits), before, Caret()});
}

// The view goes first because ShowEditInView takes lines_.Count() as the count before the edit. A
// stale view is left alone: FillView will show the model as it is by then.
void TSynEdit::ApplyEdit(const LineEdit& edit) {
  if (!view_stale_) {
    updating_view_ = true;
    ShowEditInView(edit);
    updating_view_ = false;
  }
  ReplaceModelLines(edit);
}

// The view holds the model's lines joined by breaks, with no break after the
// last one; zero lines show as one empty line.
void TSynEdit::ShowEditInView(const LineEdit& edit) {
  GtkTextBuffer* buffer = Buffer();
  const int count_before = lines_.Count();
  const int removed = static_cast<int>(edit.removed.size());
  std::string shown = ViewText(edit.inserted);
  GtkTextIter start, end;
  if (removed > 0) {
    GtkTextIter ignored;
    gtk_text_buffer_get_iter_at_line(buffer, &start, edit.first);
    LineBounds(buffer, edit.first + removed - 1, &ignored, &end);
    if (edit.inserted.empty()) {
      if (edit.first + removed < count_before) {
        gtk_text_iter_forward_line(&end);
      } else if (edit.first > 0) {
        gtk_text_iter_backward_char(&start);
      }
    }
    gtk_text_buffer_delete(buffer, &start, &end);
    // GTK resets start to the place of the deletion, so it is still valid for the insertion.
    if (!edit.inserted.empty())
      gtk_text_buffer_insert(buffer, &start, shown.data(), static_cast<gint>(shown.size()));
    return;
  }
  if (edit.inserted.empty()) return;
  // New lines before an existing one need a break after them. At the end they need one before
  // them, unless the model was empty, where the view's empty line takes the first of them.
  if (edit.first < count_before) {
    shown += '\n';
    gtk_text_buffer_get_iter_at_line(buffer, &start, edit.first);
  } else {
    if (count_before > 0) shown.insert(shown.begin(), '\n');
    gtk_text_buffer_get_end_iter(buffer, &start);
  }
  gtk_text_buffer_insert(buffer, &start, shown.data(), static_cast<gint>(shown.size()));
}

void TSynEdit::ReplaceModelLines(const LineEdit& edit) {
  // Checks that start with this edit are made while the lines are still as
  // they were, so the edit they hear of is one they have not seen.
  StartPythonChecks();
  ChangingLines changing(changing_lines_);
  lines_.Replace(edit.first, static_cast<int>(edit.removed.size()), edit.inserted);
  ModelReplaced(edit);
}

// Expects lines_ to hold the new text already. Marks and bookmarks are moved before the features
// are told, so a feature that asks for them gets the new line numbers.
void TSynEdit::ModelReplaced(const LineEdit& edit) {
  const int first = edit.first;
  const int removed = static_cast<int>(edit.removed.size());
  const int inserted = static_cast<int>(edit.inserted.size());
  changes_.Replace(first, removed, inserted);
  bookmarks_.Replace(first, removed, inserted);
  TellFeatures([&edit](EditorFeature& feature) { feature.LinesEdited(edit); });
  ScheduleRefresh();
}

void TSynEdit::ShowAllLines() {
  // The reference copy is never seen: laying out a large text there would
  // double the cost of every load.
  if (!Visible()) {
    view_stale_ = true;
    return;
  }
  FillView();
}

// Besides the map signal, ShowAllLines leads here for a visible editor. The model is the source,
// so updating_view_ keeps the insert and delete handlers from taking the text back as a pupil's
// edit.
void TSynEdit::FillView() {
  view_stale_ = false;
  const std::string shown = ViewText(lines_.Lines());
  updating_view_ = true;
  gtk_text_buffer_set_text(Buffer(), shown.data(), static_cast<gint>(shown.size()));
  updating_view_ = false;
  // What follows the caret was left alone while the view held older text.
  ScheduleRefresh();
}

void TSynEdit::ViewMapped(GtkWidget*, gpointer self) {
  RunGuarded("view mapped in the editor", [&] {
    auto* editor = static_cast<TSynEdit*>(self);
    if (editor->view_stale_) editor->FillView();
  });
}

std::string TSynEdit::ViewLine(int index) const {
  GtkTextIter start, end;
  LineBounds(Buffer(), index, &start, &end);
  gchar* text = gtk_text_iter_get_text(&start, &end);
  std::string line(text);
  g_free(text);
  return line;
}

void TSynEdit::TakeViewLines(int first, int count, int replaced) {
  LineEdit edit{first, {}, {}};
  // An empty model shows as one empty line of the view.
  if (lines_.Count() == 0) replaced = 0;
  for (int i = 0; i < replaced; ++i) edit.removed.push_back(lines_.Get(first + i));
  for (int i = 0; i < count; ++i) edit.inserted.push_back(ViewLine(first + i));
  // A view emptied by the pupil holds no lines at all.
  if (lines_.Count() - replaced + count == 1 && edit.inserted.size() == 1 &&
      edit.inserted[0].empty()) {
    edit.inserted.clear();
  }
  // Lines that came out as they were are no change: a line break typed at
  // the start of a line changes only the new empty line.
  while (!edit.removed.empty() && !edit.inserted.empty() &&
         edit.removed.back() == edit.inserted.back()) {
    // Equal lines are dropped from the back first, so Enter at the start of "ab" leaves just an
    // empty line inserted at 4.
    edit.removed.pop_back();
    edit.inserted.pop_back();
  }
  while (!edit.removed.empty() && !edit.inserted.empty() &&
         edit.removed.front() == edit.inserted.front()) {
    edit.removed.erase(edit.removed.begin());
    edit.inserted.erase(edit.inserted.begin());
    ++edit.first;
  }
  ReplaceModelLines(edit);
  // EndUserAction reads this count to tell a lone keystroke from a compound change.
  ++step_changes_;
  if (open_step_) {
    open_step_->edits.push_back(std::move(edit));
  } else {
    // Outside a user action the change has already happened, so the present caret serves as both
    // the place before and the place after.
    const CaretPlace caret = Caret();
    history_.Record({EditKind::Other, {std::move(edit)}, caret, caret});
    NoteEmptying();
  }
}

// Remembers the id of the step that left no lines, so that Undo can recognise it. A step that is
// already the last one noted is not reported twice.
void TSynEdit::NoteEmptying() {
  const EditStep* step = history_.LastStep();
  if (lines_.Count() != 0 || !step) return;
  if (!emptying_steps_.empty() && emptying_steps_.back() == step->id) return;
  emptying_steps_.push_back(step->id);
  if (OnEmptiedByPupil) OnEmptiedByPupil();
}

void TSynEdit::BeforeInsert(GtkTextBuffer* buffer, GtkTextIter* where, gchar* text, gint length,
                            gpointer self) {
  RunGuarded("before insert in the editor", [&] {
    auto* editor = static_cast<TSynEdit*>(self);
    editor->edit_first_line_ = gtk_text_iter_get_line(where);
    editor->view_lines_before_ = gtk_text_buffer_get_line_count(buffer);
    // One UTF-8 character has at most 4 bytes; testing the length first spares counting the
    // characters of a long paste.
    const bool one_character =
        length <= 4 && g_utf8_strlen(text, length) == 1 && text[0] != '\n' && text[0] != '\r';
    editor->step_kind_ = one_character ? EditKind::Typing : EditKind::Other;
  });
}

void TSynEdit::AfterInsert(GtkTextBuffer* buffer, GtkTextIter*, gchar*, gint, gpointer self) {
  RunGuarded("after insert in the editor", [&] {
    auto* editor = static_cast<TSynEdit*>(self);
    if (editor->updating_view_) return;
    int added = gtk_text_buffer_get_line_count(buffer) - editor->view_lines_before_;
    editor->TakeViewLines(editor->edit_first_line_, added + 1, 1);
  });
}

// The line numbers are taken now because both iterators meet at one place once the text is gone.
// Backspace at the start of a line spans two lines and so does not count as plain erasing.
void TSynEdit::BeforeDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer self) {
  RunGuarded("before delete in the editor", [&] {
    auto* editor = static_cast<TSynEdit*>(self);
    editor->edit_first_line_ = gtk_text_iter_get_line(start);
    editor->edit_last_line_ = gtk_text_iter_get_line(end);
    const bool one_character = editor->edit_first_line_ == editor->edit_last_line_ &&
                               gtk_text_iter_get_offset(end) - gtk_text_iter_get_offset(start) == 1;
    editor->step_kind_ = one_character ? EditKind::Erasing : EditKind::Other;
  });
}

void TSynEdit::AfterDelete(GtkTextBuffer*, GtkTextIter*, GtkTextIter*, gpointer self) {
  RunGuarded("after delete in the editor", [&] {
    auto* editor = static_cast<TSynEdit*>(self);
    if (editor->updating_view_) return;
    editor->TakeViewLines(editor->edit_first_line_, 1,
                          editor->edit_last_line_ - editor->edit_first_line_ + 1);
  });
}

// Actions can nest, and only the outermost opens a step. The depth is raised before the other
// test, so it stays balanced with EndUserAction even during the editor's own view changes.
void TSynEdit::BeginUserAction(GtkTextBuffer*, gpointer self) {
  RunGuarded("begin user action in the editor", [&] {
    auto* editor = static_cast<TSynEdit*>(self);
    if (editor->user_action_depth_++ > 0 || editor->updating_view_) return;
    editor->open_step_ = EditStep{EditKind::Other, {}, editor->Caret(), {}};
    editor->step_changes_ = 0;
  });
}

void TSynEdit::EndUserAction(GtkTextBuffer*, gpointer self) {
  RunGuarded("end user action in the editor", [&] {
    auto* editor = static_cast<TSynEdit*>(self);
    if (--editor->user_action_depth_ > 0 || !editor->open_step_) return;
    EditStep step = std::move(*editor->open_step_);
    editor->open_step_.reset();
    if (step.edits.empty()) return;
    // Typing over a selection is a deletion and an insertion, two changes, so it is not recorded
    // as plain typing.
    step.kind = editor->step_changes_ == 1 ? editor->step_kind_ : EditKind::Other;
    step.after = editor->Caret();
    editor->history_.Record(std::move(step));
    editor->NoteEmptying();
  });
}

// Runs for the editor's own view changes too, and can run more than once for one edit. GTK sends
// this signal from its own insert and delete handlers, before AfterInsert or AfterDelete, so
// lines_ may still lack the change when OnChange is called.
void TSynEdit::BufferChanged(GtkTextBuffer*, gpointer self) {
  RunGuarded("buffer changed in the editor", [&] {
    auto* editor = static_cast<TSynEdit*>(self);
    if (editor->OnChange) editor->OnChange();
  });
}

void TSynEdit::MarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, gpointer self) {
  RunGuarded("mark set in the editor", [&] {
    // Setting other marks, among them the other end of the selection, is no caret move.
    if (mark != gtk_text_buffer_get_insert(buffer)) return;
    auto* editor = static_cast<TSynEdit*>(self);
    if (!editor->updating_view_) editor->FollowCaretLine();
    editor->ScheduleRefresh();
  });
}

// A checked line is judged as soon as the caret leaves it. Typing moves the
// caret without a mark being set, so the refresh after an edit looks too.
void TSynEdit::FollowCaretLine() {
  // The empty editor's caret left no line of the text set aside.
  if (aside_) return;
  const int line = Caret().line;
  if (line == caret_line_) return;
  const int from = caret_line_;
  // Stored before the features are told, so that a call made from within a notice does not report
  // the same line again.
  caret_line_ = line;
  TellFeatures([from](EditorFeature& feature) { feature.CaretLeftLine(from); });
}

gboolean TSynEdit::ButtonPressed(GtkWidget*, GdkEventButton* event, gpointer self) {
  return RunGuarded("button pressed in the editor", gboolean{FALSE}, [&]() -> gboolean {
    auto* editor = static_cast<TSynEdit*>(self);
    if (event->type != GDK_2BUTTON_PRESS || event->button != 1) return FALSE;
    GtkTextView* view = GTK_TEXT_VIEW(editor->view_);
    // The event's coordinates are relative to its own window, so they are used as text positions
    // only when that is the text window.
    const bool in_text = event->window == gtk_text_view_get_window(view, GTK_TEXT_WINDOW_TEXT);
    // The gutter's clicks are its own.
    if (!in_text) return TRUE;
    editor->SelectDoubleClicked(static_cast<int>(event->x), static_cast<int>(event->y));
    if (editor->OnDblClick) editor->OnDblClick();
    return TRUE;
  });
}

// The column counts characters, not bytes, so it cannot index into a line's string directly when
// the line holds Chinese text.
CaretPlace TSynEdit::Caret() const {
  GtkTextIter caret;
  gtk_text_buffer_get_iter_at_mark(Buffer(), &caret, gtk_text_buffer_get_insert(Buffer()));
  return {gtk_text_iter_get_line(&caret), gtk_text_iter_get_line_offset(&caret)};
}

// A column past the end is cut to the line's length: column 9 on a 5-character line gives 5.
// Placing the cursor also drops the selection and sets off MarkSet.
void TSynEdit::PlaceCaret(CaretPlace place) {
  GtkTextBuffer* buffer = Buffer();
  GtkTextIter iter, end;
  LineBounds(buffer, place.line, &iter, &end);
  gtk_text_iter_set_line_offset(&iter, std::min(place.column, gtk_text_iter_get_line_offset(&end)));
  gtk_text_buffer_place_cursor(buffer, &iter);
  gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(view_), gtk_text_buffer_get_insert(buffer));
}

// The reversed edits go through ApplyEdit and are not recorded as new steps. The features hear of
// the undone step last, when text and caret are back in place.
void TSynEdit::Undo() {
  std::optional<EditStep> step = history_.Undo(lines_.Lines());
  if (!step) return;
  for (const LineEdit& edit : ReverseEdits(*step)) ApplyEdit(edit);
  PlaceCaret(step->before);
  TellFeatures([&step](EditorFeature& feature) { feature.StepUndone(step->id); });
  if (!emptying_steps_.empty() && emptying_steps_.back() == step->id) {
    emptying_steps_.pop_back();
    if (OnEmptyingUndone) OnEmptyingUndone();
  }
}

// Applies the edits in their first order, then lets NoteEmptying note the step again if it leaves
// no lines, since Undo took its id off the list.
void TSynEdit::Redo() {
  std::optional<EditStep> step = history_.Redo();
  if (!step) return;
  for (const LineEdit& edit : step->edits) ApplyEdit(edit);
  PlaceCaret(step->after);
  TellFeatures([&step](EditorFeature& feature) { feature.StepRedone(step->id); });
  NoteEmptying();
}

void TSynEdit::ToggleBookmark(int number) {
  bookmarks_.Toggle(number, Caret().line);
  QueueGutterDraw();
}

void TSynEdit::GotoBookmark(int number) {
  std::optional<int> line = bookmarks_.LineOf(number);
  if (line) PlaceCaret({*line, 0});
}

// Returns false, without a redraw, when the folds did not toggle anything at that line.
bool TSynEdit::ToggleFold(int line) {
  if (!folds_->Toggle(line)) return false;
  QueueGutterDraw();
  return true;
}

bool TSynEdit::IsFolded(int line) const { return folds_->MarkAt(line) == FoldMark::Folded; }

void TSynEdit::IndentSelection() { ReplaceSelectedLines(true); }
void TSynEdit::UnindentSelection() { ReplaceSelectedLines(false); }

void TSynEdit::ReplaceSelectedLines(bool indent) {
  if (lines_.Count() == 0) return;
  GtkTextIter start, end;
  gtk_text_buffer_get_selection_bounds(Buffer(), &start, &end);
  const int first = gtk_text_iter_get_line(&start);
  int last = gtk_text_iter_get_line(&end);
  // A selection that ends at the start of a line does not take that line.
  if (last > first && gtk_text_iter_starts_line(&end)) --last;
  last = std::min(last, lines_.Count() - 1);
  std::vector<std::string> old_lines(lines_.Lines().begin() + first,
                                     lines_.Lines().begin() + last + 1);
  std::vector<std::string> moved = indent ? IndentLines(old_lines, kBlockIndentWidth)
                                          : UnindentLines(old_lines, kBlockIndentWidth);
  if (moved == old_lines) return;
  RecordProgramEdit({first, std::move(old_lines), std::move(moved)}, Caret());
  // The edit replaced the selected text, so the same lines are selected anew, in full. A repeated
  // command therefore acts on them again, with the caret at the end of the last one.
  GtkTextIter from, to, ignored;
  gtk_text_buffer_get_iter_at_line(Buffer(), &from, first);
  LineBounds(Buffer(), last, &ignored, &to);
  gtk_text_buffer_select_range(Buffer(), &to, &from);
}

gboolean TSynEdit::BeforeDrawn(GtkWidget*, cairo_t* cr, gpointer self) {
  return RunGuarded("before drawing the editor", gboolean{FALSE}, [&]() -> gboolean {
    auto* editor = static_cast<TSynEdit*>(self);
    GdkWindow* text = gtk_text_view_get_window(GTK_TEXT_VIEW(editor->view_), GTK_TEXT_WINDOW_TEXT);
    // The draw signal can come for other windows of the view, such as the gutter's; the features
    // prepare just for the text. Returning FALSE lets GTK go on to draw.
    if (text && gtk_cairo_should_draw_window(cr, text)) {
      editor->TellFeatures([](EditorFeature& feature) { feature.BeforeDraw(); });
    }
    return FALSE;
  });
}

// Requests made while one is pending share it, so a burst of edits costs one refresh.
void TSynEdit::ScheduleRefresh() {
  // Before the redraw, so that what is drawn is already up to date.
  if (!refresh_idle_)
    refresh_idle_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &TSynEdit::Refresh, this, nullptr);
}

gboolean TSynEdit::Refresh(gpointer self) {
  return RunGuarded("refresh in the editor", gboolean{FALSE}, [&]() -> gboolean {
    auto* editor = static_cast<TSynEdit*>(self);
    // Cleared first, so that a feature asking for another refresh from within its own gets a new
    // idle call; returning FALSE removes the present one.
    editor->refresh_idle_ = 0;
    // A view that still holds an older text has no caret in these lines, and
    // its line and byte positions are not theirs: the bracket pair and the
    // colours wait until the view shows them.
    if (editor->view_stale_) return FALSE;
    editor->FollowCaretLine();
    editor->TellFeatures([](EditorFeature& feature) { feature.Refresh(); });
    return FALSE;
  });
}

void TSynEdit::QueueGutterDraw() { gutter_->QueueDraw(); }

}  // namespace tavuno
