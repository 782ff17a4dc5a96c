// The pupil's record: what the window tells it, and on a shared PC who the
// pupil is.
#include "classroom/pupil_record.h"
#include "window/design_texts.h"
#include "window/student_dialog.h"
#include "window/unit1.h"

namespace tavuno {
namespace {

ProgressEvent CheckVerdictEvent(const std::string& exercise, const Verdict& verdict) {
  switch (verdict.kind) {
    case VerdictKind::kSame:
      return CheckEvent(exercise, "same");
    case VerdictKind::kDifferent:
      return CheckEvent(exercise, "different");
    case VerdictKind::kPupilError:
      if (verdict.error) return CheckErrorEvent(exercise, verdict.error->type, verdict.error->line);
      return CheckEvent(exercise, "error");
    case VerdictKind::kTimeLimit:
      return CheckEvent(exercise, "time_limit");
    case VerdictKind::kNoReference:
      return CheckEvent(exercise, "no_reference");
    // No verdict on the pupil's work.
    case VerdictKind::kReferenceUnusable:
    case VerdictKind::kBlanksLeft:
    case VerdictKind::kSandboxMissing:
      break;
  }
  return CheckEvent(exercise, "not_run");
}

}  // namespace

void TForm1::StartRecording() {
  std::optional<std::string> class_folder;
  if (services_.class_config) class_folder = services_.class_config->folder;
  RecorderSettings settings;
  if (services_.class_config && services_.class_config->shared_account) {
    // Cancel: nobody is named, so nothing is recorded this time.
    const std::optional<StudentEntry> student = AskStudent(Window());
    if (!student) return;
    settings = StudentRecorderSettings(services_.record_folder, services_.account,
                                       student->student_id, student->name, class_folder);
  } else {
    settings = AccountRecorderSettings(services_.record_folder, services_.account, class_folder);
  }
  settings.hand_in_program = services_.hand_in_program;
  // Called from the main loop only, and never once the recorder is closed.
  settings.on_hand_ins_failing = [this] { ShowJudgement(kHandInFailingSentence, false); };
  recorder_ = std::make_unique<ProgressRecorder>(std::move(settings));
}

void TForm1::Record(ProgressEvent event) {
  if (recorder_) recorder_->Record(std::move(event));
}

void TForm1::RecordCheck(const Verdict& verdict) {
  if (!recorder_) return;
  recorder_->Record(CheckVerdictEvent(session_.ExerciseTitle(), verdict));
  // The teacher sees each check soon after it happened.
  recorder_->HandIn();
}

}  // namespace tavuno
