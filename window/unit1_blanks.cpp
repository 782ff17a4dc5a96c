// Fill-in work: the digit, letter and keyword blank buttons.
#include "base/blank_mark.h"
#include "blanks/digit_letter_blanks.h"
#include "blanks/keyword_blanks.h"
#include "window/design_texts.h"
#include "window/unit1.h"

namespace tavuno {

void TForm1::Button4Click() {
  session_.Blanked();
  const std::string text = SynEdit1->GetText();
  ShowBlanked("digits", text, MakeDigitBlanks(text, *services_.random));
}

void TForm1::Button5Click() {
  session_.Blanked();
  const std::string text = SynEdit1->GetText();
  ShowBlanked("letters", text, MakeLetterBlanks(text, *services_.random));
}

void TForm1::Button6Click() {
  session_.Blanked();
  const std::string text = SynEdit1->GetText();
  ShowBlanked("keywords", text,
              MakeKeywordBlanks(text, *services_.random, guanjianzi->Lines().Lines()));
}

// The makers work on the whole text; the editor is set once with the result,
// and not at all when nothing was blanked, so the caret stays put. The
// record has the click before the checking's first count, and the status
// line speaks last, after that count.
void TForm1::ShowBlanked(const char* kind, const std::string& before, const std::string& after) {
  const bool blanked = after != before;
  if (blanked) SynEdit1->SetText(after);
  const int made = blanked ? CountBlankMarks(after) - CountBlankMarks(before) : 0;
  Record(BlanksEvent(session_.ExerciseTitle(), kind, made));
  SynEdit1->StartBlankCheck(session_.Reference());
  if (!blanked) {
    ShowJudgement(kNothingBlanked, false);
  } else if (!SynEdit1->BlankCheckActive()) {
    status_.EndCount();
    ShowStatus();
  }
}

}  // namespace tavuno
