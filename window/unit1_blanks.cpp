// Fill-in work: the digit, letter and keyword blank buttons.
#include "window/unit1.h"
#include "base/blank_mark.h"
#include "blanks/digit_letter_blanks.h"
#include "blanks/keyword_blanks.h"

namespace tavuno {
namespace {

// The makers work on the whole text; the editor is set once with the result,
// and not at all when nothing was blanked, so the caret stays put. Gives
// the number of blanks made.
int ShowBlanked(TSynEdit& editor, const std::string& before, const std::string& after) {
  if (after == before) return 0;
  editor.SetText(after);
  return CountBlankMarks(after) - CountBlankMarks(before);
}

}  // namespace

void TForm1::Button4Click() {
  Button1->SetEnabled(false);
  const std::string text = SynEdit1->GetText();
  const int made = ShowBlanked(*SynEdit1, text, MakeDigitBlanks(text, *services_.random));
  Record(BlanksEvent(edt1->Text(), "digits", made));
  SynEdit1->StartBlankCheck(SynEdit2->Lines().Lines());
}

void TForm1::Button5Click() {
  Button1->SetEnabled(false);
  const std::string text = SynEdit1->GetText();
  const int made = ShowBlanked(*SynEdit1, text, MakeLetterBlanks(text, *services_.random));
  Record(BlanksEvent(edt1->Text(), "letters", made));
  SynEdit1->StartBlankCheck(SynEdit2->Lines().Lines());
}

void TForm1::Button6Click() {
  Button1->SetEnabled(false);
  const std::string text = SynEdit1->GetText();
  const int made = ShowBlanked(
      *SynEdit1, text, MakeKeywordBlanks(text, *services_.random, guanjianzi->Lines().Lines()));
  Record(BlanksEvent(edt1->Text(), "keywords", made));
  SynEdit1->StartBlankCheck(SynEdit2->Lines().Lines());
}

}  // namespace tavuno
