#include "window/model/work_session.h"

#include <utility>

#include "ai/fragments.h"

namespace tavuno {

WorkSession::WorkSession(std::vector<std::string> reference) : reference_(std::move(reference)) {}

void WorkSession::ExerciseLoaded(std::string name, std::vector<std::string> lines) {
  Begin(WorkOrigin::kExercise, std::move(name));
  SetReference(std::move(lines));
  // Only a click that really loaded an exercise makes Save safe again: a
  // click that loads nothing leaves blanked text in the editor.
  SetSaveAllowed(true);
  before_emptying_.clear();
}

void WorkSession::ReferenceTaken(std::vector<std::string> lines) { SetReference(std::move(lines)); }

void WorkSession::AiRequestEnded() {
  SetAiStages({.answer = {}, .response = {}, .fragments = {std::string(kStringFence)}});
}

void WorkSession::AiProgramArrived(std::string asked, std::vector<std::string> program,
                                   AiAnswerStages stages) {
  Begin(WorkOrigin::kAiAnswer, std::move(asked));
  SetAiStages(std::move(stages));
  SetReference(std::move(program));
  // A fresh program can always be kept, whatever blanking came before.
  SetSaveAllowed(true);
}

void WorkSession::Blanked() { SetSaveAllowed(false); }

void WorkSession::EditorCleared() {
  Begin(WorkOrigin::kNewProgram, "");
  reference_live_ = false;
}

// Nothing of the blanked work is left, so Save may store what comes, and
// Run runs it as it stands.
void WorkSession::EmptiedByPupil() {
  before_emptying_.push_back({origin_, title_, save_allowed_, reference_live_});
  Begin(WorkOrigin::kNewProgram, "");
  reference_live_ = false;
  SetSaveAllowed(true);
}

// Undone, the old work is back, blanks and all.
void WorkSession::EmptyingUndone() {
  if (before_emptying_.empty()) return;
  Work before = std::move(before_emptying_.back());
  before_emptying_.pop_back();
  Begin(before.origin, std::move(before.title));
  reference_live_ = before.reference_live;
  SetSaveAllowed(before.save_allowed);
}

void WorkSession::SetSaveAllowed(bool allowed) {
  save_allowed_ = allowed;
  if (OnSaveAllowedSet) OnSaveAllowedSet(save_allowed_);
}

// A new reference belongs to the work it was taken from.
void WorkSession::SetReference(std::vector<std::string> lines) {
  reference_ = std::move(lines);
  reference_live_ = true;
  if (OnReferenceSet) OnReferenceSet(reference_);
}

void WorkSession::SetAiStages(AiAnswerStages stages) {
  ai_stages_ = std::move(stages);
  if (OnAiStagesSet) OnAiStagesSet(ai_stages_);
}

void WorkSession::Begin(WorkOrigin origin, std::string title) {
  origin_ = origin;
  title_ = std::move(title);
}

}  // namespace tavuno
