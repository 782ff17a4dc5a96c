#include "editor/editor_syntax_check.h"

#include <algorithm>

#include "base/callback_guard.h"
#include "editor/editor_view_lines.h"
#include "editor/error_underline.h"
#include "editor/model/blank_check.h"

namespace tavuno {
namespace {

// How long the pupil pauses before the text is checked, and how long a
// check may take before it counts as no answer.
constexpr guint kPauseMs = 600;
constexpr std::chrono::milliseconds kTimeLimit{2000};
// The checker prints one short line; more is not kept.
constexpr std::size_t kMaxOutput = 64 * 1024;
constexpr std::string_view kCheckFolder = "/";

void RemoveSource(guint& source) {
  if (source) g_source_remove(source);
  source = 0;
}

}  // namespace

EditorSyntaxCheck::EditorSyntaxCheck(GtkTextView* view, const TextLines& lines,
                                     std::function<void()> redraw)
    : view_(view),
      buffer_(gtk_text_view_get_buffer(view)),
      lines_(lines),
      redraw_(std::move(redraw)) {
  underline_ = NewErrorUnderlineTag(buffer_, "syntax-error");
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(buffer_, &start);
  underline_start_ = gtk_text_buffer_create_mark(buffer_, nullptr, &start, TRUE);
  underline_end_ = gtk_text_buffer_create_mark(buffer_, nullptr, &start, FALSE);
}

EditorSyntaxCheck::~EditorSyntaxCheck() { RemoveSource(pause_); }

void EditorSyntaxCheck::EditMade() {
  ++generation_;
  // What the running check says is about a text that is gone.
  StopCheck();
  RemoveSource(pause_);
  pause_ = g_timeout_add(kPauseMs, &EditorSyntaxCheck::PauseEnded, this);
}

void EditorSyntaxCheck::LinesEdited(const LineEdit& edit) {
  if (error_) {
    const int removed = static_cast<int>(edit.removed.size());
    const int inserted = static_cast<int>(edit.inserted.size());
    int& line = error_->line;
    if (line >= edit.first + removed) {
      line += inserted - removed;
    } else if (line >= edit.first + inserted) {
      // Its line is gone: the mark must not land on another one.
      Show(std::nullopt);
    }
  }
  EditMade();
}

void EditorSyntaxCheck::TextReplaced() {
  Show(std::nullopt);
  EditMade();
}

void EditorSyntaxCheck::SetAside() {
  check_set_aside_ = pause_ != 0 || check_ != nullptr;
  ++generation_;
  StopCheck();
  RemoveSource(pause_);
}

void EditorSyntaxCheck::PutBack() {
  // Emptying the view took the underline off the text.
  const std::optional<PythonSyntaxError> shown = error_;
  Show(shown);
  if (check_set_aside_) EditMade();
  check_set_aside_ = false;
}

std::optional<int> EditorSyntaxCheck::MarkedLine() const {
  if (!error_) return std::nullopt;
  return error_->line;
}

std::string EditorSyntaxCheck::HintOnLine(int line) const {
  return error_ && error_->line == line ? SyntaxErrorHint(*error_) : std::string();
}

std::string EditorSyntaxCheck::HintAt(int line, int column) const {
  if (!error_ || error_->line != line) return {};
  GtkTextIter from, to, at;
  gtk_text_buffer_get_iter_at_mark(buffer_, &from, underline_start_);
  gtk_text_buffer_get_iter_at_mark(buffer_, &to, underline_end_);
  gtk_text_buffer_get_iter_at_line_offset(buffer_, &at, line, column);
  if (!gtk_text_iter_in_range(&at, &from, &to)) return {};
  return SyntaxErrorHint(*error_);
}

gboolean EditorSyntaxCheck::PauseEnded(gpointer self) {
  auto* check = static_cast<EditorSyntaxCheck*>(self);
  check->pause_ = 0;
  RunGuarded("syntax check pause", [check] { check->StartCheck(); });
  return G_SOURCE_REMOVE;
}

void EditorSyntaxCheck::StartCheck() {
  std::string text = lines_.GetText();
  // Fill-in work is the blank check's; Python would only report the blanks.
  if (text.find(kBlankMark) != std::string::npos) {
    Show(std::nullopt);
    return;
  }
  ChildOptions options;
  options.argv = {"python3", "-I", "-B", "-c", kSyntaxCheckProgram};
  options.input = std::move(text);
  options.time_limit = kTimeLimit;
  options.output_limit = kMaxOutput;
  // Nothing of the pupil's folder is needed to compile the text.
  options.working_directory = std::string(kCheckFolder);
  auto check = std::make_unique<ChildProcess>();
  const unsigned generation = generation_;
  // Without python3 there is simply no mark.
  if (!check->Start(std::move(options),
                    [this, generation](ChildResult result) { Finish(generation, result); })) {
    return;
  }
  check_ = std::move(check);
}

// Kills the running checker, whose answer nobody wants any more.
void EditorSyntaxCheck::StopCheck() {
  if (!check_) return;
  check_.reset();
  if (on_checked) on_checked();
}

void EditorSyntaxCheck::Finish(unsigned generation, const ChildResult& result) {
  check_.reset();
  // A checker that took too long has no verdict.
  if (generation == generation_ && !result.timed_out) {
    const SyntaxCheckOutcome outcome = ParseSyntaxCheckOutput(result.output);
    switch (outcome.kind) {
      case SyntaxCheckOutcome::Kind::Clean:
        Show(std::nullopt);
        break;
      case SyntaxCheckOutcome::Kind::Error:
        Show(outcome.error);
        break;
      case SyntaxCheckOutcome::Kind::Unknown:
        break;
    }
  }
  if (on_checked) on_checked();
}

void EditorSyntaxCheck::Show(const std::optional<PythonSyntaxError>& error) {
  GtkTextIter from, to;
  gtk_text_buffer_get_iter_at_mark(buffer_, &from, underline_start_);
  gtk_text_buffer_get_iter_at_mark(buffer_, &to, underline_end_);
  gtk_text_buffer_remove_tag(buffer_, underline_, &from, &to);
  error_ = error;
  if (error_ && error_->line >= gtk_text_buffer_get_line_count(buffer_)) error_.reset();
  if (error_) {
    GtkTextIter line_start, line_end;
    LineBounds(buffer_, error_->line, &line_start, &line_end);
    const int length = gtk_text_iter_get_line_offset(&line_end);
    // A column past the end (a missing ":") marks the line's last character.
    const int column = std::clamp(error_->column, 0, std::max(length - 1, 0));
    const int end_column = std::clamp(error_->end_column, column + 1, std::max(length, 1));
    gtk_text_buffer_get_iter_at_line_offset(buffer_, &from, error_->line, std::min(column, length));
    gtk_text_buffer_get_iter_at_line_offset(buffer_, &to, error_->line,
                                            std::min(end_column, length));
    gtk_text_buffer_move_mark(buffer_, underline_start_, &from);
    gtk_text_buffer_move_mark(buffer_, underline_end_, &to);
    gtk_text_buffer_apply_tag(buffer_, underline_, &from, &to);
  }
  redraw_();
}

}  // namespace tavuno
