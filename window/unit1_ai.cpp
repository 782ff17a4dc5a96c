// AI code: a program for the current title from the chat-completion service.
#include "ai/ai_settings.h"
#include "ai/chat_response.h"
#include "ai/fetch_response.h"
#include "base/line_breaks.h"
#include "window/design_texts.h"
#include "window/unit1.h"

namespace tavuno {

void TForm1::Button9Click() {
  // Without usable settings nothing is sent and nothing changes.
  const AiSettingsResult settings = LoadAiSettings();
  if (!settings.settings) {
    boxes_.ShowPlainMessage(AiNotSetUpMessage(settings.message));
    return;
  }

  // The program is for this title, whatever the box holds when it comes.
  const std::string asked = edt1->Text();
  // The editor shows empty while the request runs; what it held comes back
  // when no program arrives, with its undo history as it was.
  std::vector<std::string> before = SynEdit1->SetTextAside();
  Button9->SetCaption("请稍候...");

  FetchOutcome outcome;
  try {
    // Escape and closing the window cancel the request: curl is ended and
    // the script with the key removed.
    BusyScope busy(
        *this, [this] { wait_control_.Cancel(); }, [this] { wait_control_.Cancel(); });
    const WaitTicker ticker = WaitInStatus(AiWaitText);
    FetchOptions options = services_.fetch;
    options.control = &wait_control_;
    outcome = FetchResponse(asked, *settings.settings, options);
  } catch (...) {
    // The request never went out: the editor stays empty, but as one undo
    // step, so the pupil's text is not lost.
    SynEdit1->PutTextBack(std::move(before));
    SynEdit1->Clear();
    throw;
  }
  session_.AiRequestEnded();
  SynEdit1->PutTextBack(std::move(before));
  if (outcome.too_long) {
    boxes_.ShowPlainMessage(kAnswerTooLongMessage);
    Button9->SetCaption("AI云代码");
    return;
  }
  if (!outcome.succeeded) {
    if (!outcome.cancelled) boxes_.ShowPlainMessage(kNetworkFailureMessage);
    Button9->SetCaption("AI云代码");
    return;
  }

  ChatResponse response = InterpretResponse(outcome.body, settings.settings->api_key);
  std::vector<std::string> program;
  // What the stages hold once the request came back, until the answer is
  // read.
  AiAnswerStages stages = session_.AiStages();
  switch (response.kind) {
    case ChatResponse::Kind::kServiceError:
      boxes_.ShowPlainMessage(response.error_message);
      Button9->SetCaption("AI云代码");
      return;
    case ChatResponse::Kind::kDesignStream:
      stages.answer = SplitFileText(response.design.answer_text);
      stages.response = std::move(response.design.response_lines);
      stages.fragments = std::move(response.design.fragment_lines);
      program = std::move(response.design.program_lines);
      break;
    case ChatResponse::Kind::kProgram:
      stages.answer = response.program_lines;
      stages.response = std::move(outcome.response_lines);
      program = std::move(response.program_lines);
      break;
  }
  session_.AiProgramArrived(asked, program, std::move(stages));
  Record(AiAnswerEvent(asked));
  // One undo step from the text before the click to the program.
  SynEdit1->SetLines(std::move(program));
  status_.Clear();
  ShowStatus();
  Button9->SetCaption("AI云代码");
}

}  // namespace tavuno
