#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavuno {

// Where the work in the editor came from.
enum class WorkOrigin {
  // Nothing yet: the guide the editor shows at start.
  kNothing,
  // An exercise loaded from the list.
  kExercise,
  // A program the AI service wrote for a title.
  kAiAnswer,
  // A program the pupil began in an emptied editor.
  kNewProgram,
};

// The stages of the last AI answer, kept below the window for whoever wants
// to see how the program was read out of the service's answer.
struct AiAnswerStages {
  // The answer as the program was read from it (Memo4).
  std::vector<std::string> answer;
  // The service's response, line by line (Memo5).
  std::vector<std::string> response;
  // "'''" and the fragment of each step of reading the design's stream
  // (Memo6).
  std::vector<std::string> fragments;
};

// The rules of the window's work: what the editor's text came from, which
// reference belongs to it, and whether Save may store it. The handlers tell
// it what happened; the controls show what it decides.
class WorkSession {
 public:
  // `reference` is what the reference copy holds before anything is loaded.
  explicit WorkSession(std::vector<std::string> reference);

  // What happened to the work.
  // A click on the list loaded `lines`, the exercise `name`.
  void ExerciseLoaded(std::string name, std::vector<std::string> lines);
  // A double-click on the list: the editor's `lines` become the reference.
  void ReferenceTaken(std::vector<std::string> lines);
  // An AI request came back, with a program or without one: the stages of
  // the answer before are gone.
  void AiRequestEnded();
  // The AI service wrote `program` for the title `asked`.
  void AiProgramArrived(std::string asked, std::vector<std::string> program, AiAnswerStages stages);
  // A blank button was clicked, whether or not it found anything to blank.
  void Blanked();
  // Save or Delete emptied the editor; Save stays as it was.
  void EditorCleared();
  // The pupil's own edit left the editor without a line; what they type
  // now is a new program.
  void EmptiedByPupil();
  // Undo gave back the lines of the latest emptying that is still undoable.
  void EmptyingUndone();

  // What the window goes by.
  // Blanked code is never stored: Save is off from a blank click until the
  // work is new again.
  bool SaveAllowed() const { return save_allowed_; }
  // Run and Check go by the reference only while it belongs to the work.
  bool ReferenceLive() const { return reference_live_; }
  // Also what blanks are checked against, live or not.
  const std::vector<std::string>& Reference() const { return reference_; }
  WorkOrigin Origin() const { return origin_; }
  // The exercise the work came from, which the record names: the one loaded
  // or the title an AI answer was asked for; "" otherwise.
  const std::string& ExerciseTitle() const { return title_; }
  // A new program must not silently take the place of an exercise of the
  // same title.
  bool AsksBeforeReplacing() const { return origin_ == WorkOrigin::kNewProgram; }
  const AiAnswerStages& AiStages() const { return ai_stages_; }

  // Each is called whenever an event sets that part, even to what it was,
  // so that a control always ends up showing the session.
  std::function<void(bool allowed)> OnSaveAllowedSet;
  std::function<void(const std::vector<std::string>& reference)> OnReferenceSet;
  std::function<void(const AiAnswerStages& stages)> OnAiStagesSet;

 private:
  // What Save, Run and the record went by before an emptying.
  struct Work {
    WorkOrigin origin;
    std::string title;
    bool save_allowed;
    bool reference_live;
  };

  void SetSaveAllowed(bool allowed);
  void SetReference(std::vector<std::string> lines);
  void SetAiStages(AiAnswerStages stages);
  // The work from now on came from `origin`, under `title`.
  void Begin(WorkOrigin origin, std::string title);

  WorkOrigin origin_ = WorkOrigin::kNothing;
  std::string title_;
  bool save_allowed_ = true;
  std::vector<std::string> reference_;
  bool reference_live_ = false;
  // The work before each emptying that undo may still take back, oldest
  // first; a load starts a fresh undo history, and so forgets them.
  std::vector<Work> before_emptying_;
  AiAnswerStages ai_stages_;
};

}  // namespace tavuno
