#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavuno {

enum class ModalResult { mrOk, mrNo, mrAbort, mrCancel };

enum class BoxKind { Information, WarningQuestion, PlainMessage, Error, UnexpectedError };

struct ShownBox {
  BoxKind kind;
  std::string title;
  std::string text;
  // Enter and the focused button answer No: the question guards something
  // that cannot be undone.
  bool no_is_default = false;
};

// Every message box of the window goes through here. A test can script the
// answers of the next boxes; a scripted box is recorded but never shown, so
// nothing modal blocks the test.
// The box's text: the first label of its message area.
GtkLabel* MessageLabel(GtkMessageDialog* box);

class MessageBoxes {
 public:
  explicit MessageBoxes(std::string application_title);

  void SetParent(GtkWindow* parent) { parent_ = parent; }

  void ShowInformation(const std::string& text);
  // Buttons No and OK, OK the default; mrOk only for OK.
  ModalResult AskWarning(const std::string& text);
  // The same box with No the default, for a step that cannot be undone.
  ModalResult AskWarningDefaultNo(const std::string& text);
  void ShowPlainMessage(const std::string& text);
  // The box for an error that escaped a handler. Abort ends the program at
  // once; OK goes on.
  void ShowError(const std::string& message);
  // The box for an error that reached a callback of the main loop, where no
  // handler could end: what was going on did not finish. OK only.
  void ShowUnexpectedError(const std::string& detail);

  void ScriptAnswers(std::deque<ModalResult> answers) { scripted_ = std::move(answers); }
  // From now on no box is shown: each is recorded and, unless scripted,
  // answered with `answer`. For tests, where a modal box would wait forever.
  void AnswerUnscriptedWith(ModalResult answer) { unattended_answer_ = answer; }
  bool HasScriptedAnswers() const { return !scripted_.empty(); }
  const std::vector<ShownBox>& Shown() const { return shown_; }
  void ForgetShown() { shown_.clear(); }
  // What Abort does; tests replace the default, which ends the process.
  std::function<void()> OnAbort;

  static std::string ErrorBoxText(const std::string& message);
  static std::string UnexpectedErrorBoxText(const std::string& detail);

 private:
  ModalResult Run(BoxKind kind, const std::string& title, const std::string& text,
                  bool no_is_default = false);

  std::string application_title_;
  GtkWindow* parent_ = nullptr;
  std::deque<ModalResult> scripted_;
  std::optional<ModalResult> unattended_answer_;
  std::vector<ShownBox> shown_;
};

}  // namespace tavuno
