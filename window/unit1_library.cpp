// The exercise library: the list and its counters, loading, Save, Delete and
// the search in the title box.
#include <gdk/gdkkeysyms.h>

#include <filesystem>
#include <functional>

#include "base/errors.h"
#include "base/text_lines.h"
#include "library/exercise_listing.h"
#include "library/exercise_messages.h"
#include "library/exercise_paths.h"
#include "library/exercise_search.h"
#include "library/exercise_size.h"
#include "library/exercise_store.h"
#include "library/exercise_title.h"
#include "window/design_texts.h"
#include "window/dispatch.h"
#include "window/unit1.h"

namespace tavuno {
namespace {

// Does `store` (a save or a delete). Should the trash refuse what it would
// replace or remove, the user is asked whether that may go for good, No the
// default, and `store` runs again only on OK. On a drive without a trash the
// answer OK holds for that folder until the program ends. False when the
// user kept the old file, which `store` then left untouched.
bool AskBeforeLoss(MessageBoxes& boxes, TrashlessFolders& trashless_folders,
                   const std::function<void(const LossConsent&)>& store) {
  try {
    store(LossConsent{.trashless_folders = &trashless_folders});
    return true;
  } catch (const TrashRefusedError& refused) {
    if (boxes.AskWarningDefaultNo(PermanentRemovalQuestion(refused.Refusal().reason)) !=
        ModalResult::mrOk) {
      return false;
    }
    if (refused.Refusal().drive_has_no_trash) trashless_folders.Add(refused.Folder());
  }
  store(LossConsent{.this_time = true});
  return true;
}

}  // namespace

void TForm1::RefreshExerciseList() {
  lst1->SetItems(ListExerciseNames(ExerciseListSearchPath(services_.program_folder)));
  lbl1->SetCaption(std::to_string(lst1->Count()));
}

void TForm1::lst1Click() {
  const int selected = lst1->ItemIndex();
  if (selected >= 0) {
    const std::string name = lst1->Item(selected);
    const std::string path = ExerciseLoadPath(name);
    if (const auto size = OversizedExerciseFile(path)) {
      // Showing it would take the machine's memory; the editor keeps its work.
      boxes_.ShowInformation(ExerciseTooLargeMessage(*size));
    } else {
      SynEdit1->LoadFromFile(path);
      edt1->SetText(name);
      session_.ExerciseLoaded(name, SynEdit1->Lines().Lines());
      Record(LoadedEvent(name));
      // What was said of the last exercise, even of the same text, was
      // said beside another reference.
      status_.Clear();
      ShowStatus();
    }
  }
  if (lst1->Count() > 0) {
    // A click's position comes from where the pointer is, not from the
    // selection; Enter's from the selection.
    const int under_pointer = lst1->ActivatedItem();
    if (under_pointer >= 0) lbl2->SetCaption(std::to_string(under_pointer + 1));
  }
}

void TForm1::lst1DblClick() { session_.ReferenceTaken(SynEdit1->Lines().Lines()); }

void TForm1::Button1Click() {
  const std::string title = edt1->Text();
  if (auto problem = ExerciseTitleProblem(title)) {
    boxes_.ShowInformation(*problem);
    return;
  }
  if (!MayReplaceExercise(title)) return;
  const bool saved = AskBeforeLoss(boxes_, trashless_folders_, [&](const LossConsent& consent) {
    SaveExercise(title, SynEdit1->Lines(), consent);
  });
  // Kept, the old version stays and so does everything in the window.
  if (!saved) return;
  SynEdit1->MarkSaved();
  boxes_.ShowInformation(SavedExerciseMessage(title));
  edt1->SetText("");
  SynEdit1->Clear();
  session_.EditorCleared();
  RefreshExerciseList();
}

bool TForm1::MayReplaceExercise(const std::string& title) {
  if (!session_.AsksBeforeReplacing()) return true;
  const std::string path = ExerciseStorePath(title);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return true;
  if (!OversizedExerciseFile(path)) {
    // The same program again replaces nothing.
    try {
      TextLines old;
      old.LoadFromFile(path);
      if (old.Lines() == SynEdit1->Lines().Lines()) return true;
    } catch (const AppError&) {
      // Unreadable, it is asked about as any other exercise.
    }
  }
  // The trash would keep the old one, but a child would not look there.
  return boxes_.AskWarningDefaultNo(ReplaceExerciseQuestion(title)) == ModalResult::mrOk;
}

void TForm1::Button3Click() {
  const std::string title = edt1->Text();
  if (auto problem = ExerciseTitleProblem(title)) {
    boxes_.ShowInformation(*problem);
    return;
  }
  if (boxes_.AskWarning(DeleteExerciseQuestion(title)) == ModalResult::mrOk &&
      AskBeforeLoss(boxes_, trashless_folders_,
                    [&](const LossConsent& consent) { DeleteExercise(title, consent); })) {
    SynEdit1->Clear();
    session_.EditorCleared();
  }
  edt1->SetText("");
  RefreshExerciseList();
}

// What the pupil types into the emptied editor is a new program, with no
// blanks left to check.
void TForm1::SynEdit1EmptiedByPupil() {
  session_.EmptiedByPupil();
  SynEdit1->EndBlankCheck();
}

void TForm1::SynEdit1EmptyingUndone() { session_.EmptyingUndone(); }

// Ctrl+S anywhere in the window is a click on 保存, and nothing while 保存
// is off or the window waits.
gboolean TForm1::OnSaveKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (modifiers != GDK_CONTROL_MASK || gdk_keyval_to_lower(event->keyval) != GDK_KEY_s)
    return FALSE;
  auto* form = static_cast<TForm1*>(self);
  if (form->session_.SaveAllowed() && !form->Busy()) {
    Dispatch(form->boxes_, [form] { form->Button1Click(); });
  }
  return TRUE;
}

// Runs before the key's character reaches the box, so it searches for what
// was typed before this key.
void TForm1::edt1KeyPress() {
  lst1->ClearSelection();
  const int found = FindFirstExercise(lst1->Items(), edt1->Text());
  if (found >= 0) lst1->SelectAndShow(found);
}

}  // namespace tavuno
