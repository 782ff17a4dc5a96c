// Fill-in work: the digit, letter and keyword blank buttons.
#include "window/unit1.h"
#include "blanks/digit_letter_blanks.h"
#include "blanks/keyword_blanks.h"

namespace tavuno {
namespace {

// The makers work on the whole text; the editor is set once with the result,
// and not at all when nothing was blanked, so the caret stays put.
void ShowBlanked(TSynEdit& editor, const std::string& before, const std::string& after) {
  if (after != before) editor.SetText(after);
}

}  // namespace

void TForm1::Button4Click() {
  Button1->SetEnabled(false);
  const std::string text = SynEdit1->GetText();
  ShowBlanked(*SynEdit1, text, MakeDigitBlanks(text, *services_.random));
  SynEdit1->StartBlankCheck(SynEdit2->Lines().Lines());
}

void TForm1::Button5Click() {
  Button1->SetEnabled(false);
  const std::string text = SynEdit1->GetText();
  ShowBlanked(*SynEdit1, text, MakeLetterBlanks(text, *services_.random));
  SynEdit1->StartBlankCheck(SynEdit2->Lines().Lines());
}

void TForm1::Button6Click() {
  Button1->SetEnabled(false);
  const std::string text = SynEdit1->GetText();
  ShowBlanked(*SynEdit1, text,
              MakeKeywordBlanks(text, *services_.random, guanjianzi->Lines().Lines()));
  SynEdit1->StartBlankCheck(SynEdit2->Lines().Lines());
}

}  // namespace tavuno
