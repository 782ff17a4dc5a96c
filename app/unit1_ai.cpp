// AI code: a program for the current title from the chat-completion service.
#include "ai/ai_settings.h"
#include "ai/fetch_response.h"
#include "ai/fragments.h"
#include "ai/process_response.h"
#include "app/line_breaks.h"
#include "app/unit1.h"

namespace tavuno {

void TForm1::Button9Click() {
  // Without usable settings nothing is sent and nothing changes.
  const AiSettingsResult settings = LoadAiSettings();
  if (!settings.settings) {
    boxes_.ShowPlainMessage(settings.message);
    return;
  }

  SynEdit1->Clear();
  Button9->SetCaption("请稍候...");
  ProcessMessages();

  const FetchOutcome outcome = FetchResponse(edt1->Text(), *settings.settings, services_.fetch);
  Memo4->Clear();
  Memo5->Clear();
  Memo6->SetLines({std::string(kStringFence)});
  if (!outcome.succeeded) {
    boxes_.ShowPlainMessage(kNetworkFailureMessage);
    Button9->SetCaption("AI云代码");
    return;
  }

  AnswerBuffers answer = ProcessResponse(outcome.response_lines);
  Memo5->SetLines(std::move(answer.response_lines));
  Memo6->SetLines(std::move(answer.fragment_lines));
  Memo4->SetLines(SplitFileText(answer.answer_text));
  SynEdit1->SetLines(answer.program_lines);
  SynEdit2->SetLines(std::move(answer.program_lines));
  Button9->SetCaption("AI云代码");
}

}  // namespace tavuno
