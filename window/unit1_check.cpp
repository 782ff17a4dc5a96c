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

TForm1::RunningCheck::RunningCheck(TForm1& form, std::string pupil,
                                   std::optional<std::string> reference)
    : busy(
          form, [&form] { form.check_->run.Cancel(); }, [&form] { form.check_->run.Cancel(); }),
      ticker(form.WaitInStatus(CheckWaitText)),
      run(form.check_runner_, std::move(pupil), std::move(reference)) {}

void TForm1::Button10Click() {
  // A second start while one runs is dropped: the busy window takes no
  // clicks, but F5 reaches this from a key handler of its own.
  if (check_ || Busy()) return;
  const std::string pupil = SynEdit1->GetText();
  std::optional<std::string> reference;
  if (session_.ReferenceLive()) reference = JoinLines(session_.Reference());

  if (std::optional<Verdict> early = VerdictBeforeRunning(pupil, std::nullopt)) {
    ShowJudgement(VerdictHeadline(*early), false);
    RecordCheck(*early);
    return;
  }
  // Escape and closing the window cancel it; its end then shows nothing.
  check_ = std::make_unique<RunningCheck>(*this, pupil, reference);
  check_->run.Start(
      [this](CheckRunEnd end) { Dispatch(boxes_, [&] { CheckEnded(std::move(end)); }); });
}

void TForm1::CheckEnded(CheckRunEnd end) {
  // The busy state and the wait's seconds end before the result is shown.
  check_.reset();
  if (end.cancelled) return;
  if (end.error) {
    boxes_.ShowError(*end.error);
    return;
  }
  RecordCheck(end.result->verdict);
  ShowCheckResult(*end.result);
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
