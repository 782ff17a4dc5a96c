// Check: the pupil's program and the reference run side by side in
// sandboxes, and the window says whether they did the same.
#include <gdk/gdkkeysyms.h>

#include "base/line_breaks.h"
#include "window/dispatch.h"
#include "window/unit1.h"

namespace tavuno {
namespace {

constexpr Color kRight{0x008000};
constexpr Color kWrong{0xCC0000};

bool GoodNews(VerdictKind kind) { return kind == VerdictKind::kSame; }

}  // namespace

void TForm1::Button10Click() {
  // A second start while one runs is dropped: the busy window takes no
  // clicks, but F5 reaches this from a key handler of its own.
  if (checking_ || Busy()) return;
  const std::string pupil = SynEdit1->GetText();
  std::optional<std::string> reference;
  if (reference_live_) reference = SynEdit2->GetText();

  if (std::optional<Verdict> early = VerdictBeforeRunning(pupil, std::nullopt)) {
    ShowJudgement(VerdictHeadline(*early), false);
    RecordCheck(*early);
    return;
  }

  std::optional<CheckResult> result;
  bool cancelled = false;
  const CheckSession* running = nullptr;
  GMainLoop* loop = nullptr;
  {
    checking_ = true;
    // Escape and closing the window end the programs; their ends still
    // arrive, and then the wait is over with nothing shown. Once they have
    // all ended, only the verdict is awaited, and it is simply dropped.
    const auto cancel = [this, &cancelled, &running, &loop] {
      cancelled = true;
      check_runner_.CancelAll();
      if (running && running->Judging()) g_main_loop_quit(loop);
    };
    BusyScope busy(*this, cancel, cancel);
    struct Done {
      TForm1& form;
      ~Done() { form.checking_ = false; }
    } done{*this};
    const WaitTicker ticker = WaitInStatus(CheckWaitText);

    if (std::optional<std::string> problem = check_runner_.SandboxProblemHere()) {
      CheckResult missing;
      missing.verdict = SandboxMissingVerdict(*problem);
      result = std::move(missing);
    } else {
      // They end with this check, whatever it did to them.
      CheckXServers x_servers = check_runner_.XServersFor(pupil, reference);
      if (cancelled) return;
      CheckSession session(pupil, reference, check_runner_.HostSettings(), x_servers.Displays());
      loop = g_main_loop_new(nullptr, FALSE);
      running = &session;
      bool ended = false;
      session.Start(check_runner_.StartFunction(), [&](CheckResult finished) {
        result = std::move(finished);
        ended = true;
        g_main_loop_quit(loop);
      });
      if (!ended) g_main_loop_run(loop);
      running = nullptr;
      g_main_loop_unref(loop);
      loop = nullptr;
    }
  }
  if (cancelled || !result) return;
  RecordCheck(result->verdict);
  ShowCheckResult(*result);
}

void TForm1::ShowCheckResult(const CheckResult& result) {
  ShowJudgement(VerdictHeadline(result.verdict), GoodNews(result.verdict.kind));
  if (!check_result_) {
    check_result_ = std::make_unique<CheckResultWindow>(Window());
    check_result_->OnGotoLine = [this](int line) {
      Dispatch(boxes_, [this, line] { PutCaretOnLine(line); });
    };
  }
  check_result_->Show(result);
}

void TForm1::ShowJudgement(const std::string& text, bool good) {
  status_.ShowJudgement({text, good ? StatusTone::kGood : StatusTone::kBad},
                        SynEdit1->Lines().Lines());
  ShowStatus();
}

WaitTicker TForm1::WaitInStatus(std::string (*text)(int seconds)) {
  return WaitTicker(
      [this, text](int seconds) {
        status_.ShowWait({text(seconds), StatusTone::kPlain});
        ShowStatus();
      },
      [this] {
        status_.EndWait();
        ShowStatus();
      });
}

void TForm1::ShowStatus() {
  StatusText shown = status_.Shown();
  // Asked after every edit of the text: a new colour costs a style change.
  if (shown == status_shown_) return;
  Label6->SetCaption(shown.text);
  status_shown_ = std::move(shown);
  if (status_shown_.tone == StatusTone::kPlain) {
    StyleWidget(Label6->Inner(), "color", "");
    return;
  }
  const Color color = status_shown_.tone == StatusTone::kGood ? kRight : kWrong;
  StyleWidget(Label6->Inner(), "color", "color: " + CssColor(color) + ";");
}

// The line of an error, counted from 1, with the caret at its start and the
// editor in front.
void TForm1::PutCaretOnLine(int line) {
  GtkTextBuffer* buffer = SynEdit1->Buffer();
  GtkTextIter where;
  gtk_text_buffer_get_iter_at_line(buffer, &where, line - 1);
  gtk_text_buffer_place_cursor(buffer, &where);
  gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(SynEdit1->Inner()), gtk_text_buffer_get_insert(buffer),
                               0.1, FALSE, 0, 0);
  gtk_window_present(Window());
  SynEdit1->GrabFocus();
}

// F5 checks from anywhere in the window, as it runs in IDLE.
gboolean TForm1::OnCheckKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  if (event->keyval != GDK_KEY_F5) return FALSE;
  auto* form = static_cast<TForm1*>(self);
  Dispatch(form->boxes_, [form] { form->Button10Click(); });
  return TRUE;
}

}  // namespace tavuno
