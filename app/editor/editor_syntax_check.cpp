/*
 * Checks the editor's text for Python syntax errors in a child python3 and underlines the error
 * found. An edit raises a generation counter, drops the running check and restarts a pause timer.
 * When the pause ends, a Round starts the child, feeds it the text and gathers its output, driven
 * by the main loop. Once the child has ended and its output is closed, the result is shown if the
 * generation still matches. Editor and Round point at each other until Finish or Abandon parts
 * them.
 */
#include "app/editor/editor_syntax_check.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "ai/ai_settings.h"
#include "app/editor/blank_check.h"
#include "app/editor/editor_view_lines.h"
#include "app/run_command.h"

namespace tavuno {
namespace {

// How long the pupil pauses before the text is checked, and how long a
// check may take before it counts as no answer.
constexpr guint kPauseMs = 600;
constexpr guint kTimeLimitMs = 2000;
// The checker prints one short line; more is not read.
constexpr std::size_t kMaxOutput = 64 * 1024;
constexpr std::size_t kWriteChunk = 64 * 1024;

// In the child, before python3 starts: the signals our process ignores or
// handles are python's own again.
void ResetSignals(gpointer) { RestoreDefaultSignals(); }

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Zero means no source. A callback that returns G_SOURCE_REMOVE has to zero its field itself, or
// this would later remove an id that is gone.
void RemoveSource(guint& source) {
  if (source) g_source_remove(source);
  source = 0;
}

}  // namespace

// One run of the checker. It lives until its child has been reaped, also
// when the editor has given up on it (`owner` is null then).
struct EditorSyntaxCheck::Round {
  EditorSyntaxCheck* owner = nullptr;
  unsigned generation = 0;
  GPid pid = 0;
  // Our end of the child's standard input: a socket, so that a child that
  // ends early cannot stop us with SIGPIPE.
  int input = -1;
  int output = -1;
  std::string text;
  std::size_t written = 0;
  std::string printed;
  guint input_watch = 0;
  guint output_watch = 0;
  guint time_limit = 0;
  bool ended = false;
  bool output_closed = false;

  ~Round() {
    RemoveSource(input_watch);
    RemoveSource(output_watch);
    RemoveSource(time_limit);
    CloseFd(input);
    CloseFd(output);
  }

  // Sends at most one chunk per call: 150000 bytes go as 65536, 65536 and 18928 when the socket
  // takes each chunk whole. Closing the socket at the end, or after a failed send, gives the child
  // its end of input.
  static gboolean Write(gint, GIOCondition, gpointer data) {
    auto* round = static_cast<Round*>(data);
    while (round->written < round->text.size()) {
      const std::size_t chunk = std::min(kWriteChunk, round->text.size() - round->written);
      const ssize_t sent = ::send(round->input, round->text.data() + round->written, chunk,
                                  MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
      if (sent <= 0) break;
      round->written += static_cast<std::size_t>(sent);
      // One chunk per turn of the main loop keeps each turn short.
      if (round->written < round->text.size()) return G_SOURCE_CONTINUE;
    }
    round->input_watch = 0;
    CloseFd(round->input);
    round->text = std::string();
    return G_SOURCE_REMOVE;
  }

  static gboolean Read(gint, GIOCondition, gpointer data) {
    auto* round = static_cast<Round*>(data);
    char buffer[4096];
    const ssize_t got = ::read(round->output, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return G_SOURCE_CONTINUE;
    if (got > 0) {
      // Output past the cap is still taken from the pipe but dropped, so the child does not block
      // on a full pipe. As the size is tested before the append, `printed` can pass the cap by up
      // to 4095 bytes.
      if (round->printed.size() < kMaxOutput)
        round->printed.append(buffer, static_cast<std::size_t>(got));
      return G_SOURCE_CONTINUE;
    }
    round->output_watch = 0;
    CloseFd(round->output);
    round->output_closed = true;
    // This may delete the round, so nothing after it touches the round.
    round->MaybeFinish();
    return G_SOURCE_REMOVE;
  }

  static void Ended(GPid pid, gint, gpointer data) {
    auto* round = static_cast<Round*>(data);
    g_spawn_close_pid(pid);
    round->ended = true;
    if (!round->owner) {
      delete round;
      return;
    }
    round->MaybeFinish();
  }

  static gboolean TimeUp(gpointer data) {
    auto* round = static_cast<Round*>(data);
    // The running timer ends through the return value below. `owner` is still set here, because
    // Abandon removes this timer when it clears `owner`.
    round->time_limit = 0;
    round->owner->Abandon();
    return G_SOURCE_REMOVE;
  }

  // The child's exit and the end of its output arrive in either order; waiting for both keeps the
  // last output from being lost.
  void MaybeFinish() {
    if (ended && output_closed && owner) owner->Finish(this);
  }
};

EditorSyntaxCheck::EditorSyntaxCheck(GtkTextView* view, const TextLines& lines,
                                     std::function<void()> redraw)
    : view_(view),
      buffer_(gtk_text_view_get_buffer(view)),
      lines_(lines),
      redraw_(std::move(redraw)) {
  underline_ =
      gtk_text_buffer_create_tag(buffer_, nullptr, "underline", PANGO_UNDERLINE_ERROR, nullptr);
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(buffer_, &start);
  // Left gravity at the start and right gravity at the end keep text inserted at either edge
  // between the marks.
  underline_start_ = gtk_text_buffer_create_mark(buffer_, nullptr, &start, TRUE);
  underline_end_ = gtk_text_buffer_create_mark(buffer_, nullptr, &start, FALSE);
}

EditorSyntaxCheck::~EditorSyntaxCheck() {
  RemoveSource(pause_);
  Abandon();
}

void EditorSyntaxCheck::EditMade() {
  ++generation_;
  // What the running check says is about a text that is gone.
  Abandon();
  RemoveSource(pause_);
  // Each edit starts the pause anew: edits at 0, 300 and 500 ms lead to one check at about 1100
  // ms.
  pause_ = g_timeout_add(kPauseMs, &EditorSyntaxCheck::PauseEnded, this);
}

void EditorSyntaxCheck::Replace(const LineEdit& edit) {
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
  check->StartRound();
  return G_SOURCE_REMOVE;
}

void EditorSyntaxCheck::StartRound() {
  std::string text = lines_.GetText();
  // Fill-in work is the blank check's; Python would only report the blanks.
  if (text.find(kBlankMark) != std::string::npos) {
    Show(std::nullopt);
    return;
  }
  const std::string python = FindProgram("python3");
  // The child runs in "/" and GLib is not asked to search PATH, so an absolute path is needed.
  // Without one the previous mark stays.
  if (python.empty() || python.front() != '/') return;

  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return;
  // The key stays out of it, as out of every program the window starts.
  std::vector<std::string> environment = ChildEnvironment({std::string(kApiKeyVariable)});
  std::vector<gchar*> environment_pointers;
  for (std::string& entry : environment) environment_pointers.push_back(entry.data());
  environment_pointers.push_back(nullptr);
  const gchar* argv[] = {python.c_str(), "-I", "-B", "-c", kSyntaxCheckProgram, nullptr};
  auto* round = new Round;
  GError* error = nullptr;
  // The child gets sockets[1] as standard input and a new pipe as standard output.
  // G_SPAWN_DO_NOT_REAP_CHILD lets the child watch below collect the exit.
  const gboolean started = g_spawn_async_with_pipes_and_fds(
      "/", argv, environment_pointers.data(),
      GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL), ResetSignals, nullptr,
      sockets[1], -1, -1, nullptr, nullptr, 0, &round->pid, nullptr, &round->output, nullptr,
      &error);
  ::close(sockets[1]);
  // Set before the test, so that deleting the round closes our end on failure too.
  round->input = sockets[0];
  if (!started) {
    g_clear_error(&error);
    delete round;
    return;
  }
  round->owner = this;
  round->generation = generation_;
  round->text = std::move(text);
  ::fcntl(round->output, F_SETFL, ::fcntl(round->output, F_GETFL) | O_NONBLOCK);
  round->input_watch = g_unix_fd_add(round->input, G_IO_OUT, &Round::Write, round);
  round->output_watch = g_unix_fd_add(round->output, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                      &Round::Read, round);
  round->time_limit = g_timeout_add(kTimeLimitMs, &Round::TimeUp, round);
  // The id is not kept: this watch has to outlive Abandon, since it reaps the child and frees an
  // abandoned round.
  g_child_watch_add(round->pid, &Round::Ended, round);
  round_ = round;
}

void EditorSyntaxCheck::Abandon() {
  Round* round = round_;
  if (!round) return;
  round_ = nullptr;
  round->owner = nullptr;
  RemoveSource(round->input_watch);
  RemoveSource(round->output_watch);
  RemoveSource(round->time_limit);
  CloseFd(round->input);
  CloseFd(round->output);
  // The child watch has already run and will not come again, so the round is freed here.
  if (round->ended) {
    delete round;
  } else {
    // Reaped, and the round deleted, by its child watch.
    ::kill(round->pid, SIGKILL);
  }
  if (on_checked) on_checked();
}

void EditorSyntaxCheck::Finish(Round* round) {
  round_ = nullptr;
  const SyntaxCheckOutcome outcome = ParseSyntaxCheckOutput(round->printed);
  const bool current = round->generation == generation_;
  delete round;
  if (current) {
    switch (outcome.kind) {
      case SyntaxCheckOutcome::Kind::Clean:
        Show(std::nullopt);
        break;
      case SyntaxCheckOutcome::Kind::Error:
        Show(outcome.error);
        break;
      // No usable answer leaves the earlier mark in place.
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
  // The marks still hold the old range, so the old underline has to go before they move.
  gtk_text_buffer_remove_tag(buffer_, underline_, &from, &to);
  error_ = error;
  if (error_ && error_->line >= gtk_text_buffer_get_line_count(buffer_)) error_.reset();
  if (error_) {
    GtkTextIter line_start, line_end;
    LineBounds(buffer_, error_->line, &line_start, &line_end);
    const int length = gtk_text_iter_get_line_offset(&line_end);
    // A column past the end (a missing ":") marks the line's last character.
    const int column = std::clamp(error_->column, 0, std::max(length - 1, 0));
    // The lower bound column + 1 keeps at least one character marked. For "while x", length 7 and
    // both columns 7, column becomes 6 and end_column 7, which marks the "x". On an empty line
    // they are 0 and 1, and the calls below cut both to 0.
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
