// Fill-in work: the digit, letter and keyword blank buttons.
#include "blanks/digit_letter_blanks.h"
#include "blanks/keyword_blanks.h"
#include "window/design_texts.h"
#include "window/unit1.h"

namespace tavuno {

void TForm1::Button4Click() {
  Button1->SetEnabled(false);
  const std::string text = SynEdit1->GetText();
  ShowBlanked(text, MakeDigitBlanks(text, *services_.random));
}

void TForm1::Button5Click() {
  Button1->SetEnabled(false);
  const std::string text = SynEdit1->GetText();
  ShowBlanked(text, MakeLetterBlanks(text, *services_.random));
}

void TForm1::Button6Click() {
  Button1->SetEnabled(false);
  const std::string text = SynEdit1->GetText();
  ShowBlanked(text, MakeKeywordBlanks(text, *services_.random, guanjianzi->Lines().Lines()));
}

// The makers work on the whole text; the editor is set once with the result,
// and not at all when nothing was blanked, so the caret stays put. The
// status line speaks last: the checking started here tells its count first.
void TForm1::ShowBlanked(const std::string& before, const std::string& after) {
  const bool blanked = after != before;
  if (blanked) SynEdit1->SetText(after);
  SynEdit1->StartBlankCheck(SynEdit2->Lines().Lines());
  if (!blanked) {
    ShowCheckStatus(kNothingBlanked, false);
  } else if (!SynEdit1->BlankCheckActive()) {
    Label6->SetCaption("");
  }
}

}  // namespace tavuno
