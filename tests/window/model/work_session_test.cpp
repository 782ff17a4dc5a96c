/*
 * Drives a WorkSession through its calls and compares what it reports after each one. Small
 * builder functions pair a call with a label and the state expected afterwards, a table strings
 * such steps into sequences, and one test replays them, each sequence on a fresh session. Further
 * tests cover which origins ask before replacing, what the AI stages hold and what the callbacks
 * hear. Steps in a sequence share their session, so their order is part of what is tested.
 */
#include "window/model/work_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace tavuno {
namespace {

using Lines = std::vector<std::string>;

// Passed to the constructor of each session here, so it is the reference until a step sets
// another.
const Lines kAtStart{"SynEdit1"};
const Lines kExerciseA{"x = 70"};
const Lines kExerciseB{"y = 1"};
const Lines kAiProgram{"print('你好')"};
const Lines kTyped{"typed"};

// What the window goes by after a step.
struct Expected {
  // Seen() and the constants below fill these by position, and the first two are both bool:
  // swapping them would still compile but change every expectation.
  bool save_allowed;
  bool reference_live;
  Lines reference;
  std::string title;
  WorkOrigin origin;
  // Compares member by member, so a field added here is checked too, once Seen() fills it.
  bool operator==(const Expected&) const = default;
};

// GoogleTest finds this by argument lookup and prints both states with it when a comparison fails;
// without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
  out << "save " << e.save_allowed << ", live " << e.reference_live << ", reference {";
  for (const std::string& line : e.reference) out << line << ";";
  return out << "}, title \"" << e.title << "\", origin " << static_cast<int>(e.origin);
}

Expected Seen(const WorkSession& session) {
  return {session.SaveAllowed(), session.ReferenceLive(), session.Reference(),
          session.ExerciseTitle(), session.Origin()};
}

// One call on the session, the words that name it in a failure, and the state it must leave.
struct Step {
  std::string action;
  std::function<void(WorkSession&)> act;
  Expected expected;
};

// The lambda captures by copy because the steps sit in a table that outlives the arguments given
// here.
Step Load(const std::string& name, const Lines& lines, Expected expected) {
  return {"load " + name, [=](WorkSession& s) { s.ExerciseLoaded(name, lines); }, expected};
}
Step Blank(Expected expected) {
  return {"blank", [](WorkSession& s) { s.Blanked(); }, expected};
}
Step Empty(Expected expected) {
  return {"empty", [](WorkSession& s) { s.EmptiedByPupil(); }, expected};
}
Step Undo(Expected expected) {
  return {"undo emptying", [](WorkSession& s) { s.EmptyingUndone(); }, expected};
}
Step DoubleClick(const Lines& lines, Expected expected) {
  return {"double-click", [=](WorkSession& s) { s.ReferenceTaken(lines); }, expected};
}
// The text asked is expected back as the exercise title, as in kAnswered; the stages are left
// empty because Seen() does not look at them.
Step AiAnswer(const std::string& asked, const Lines& program, Expected expected) {
  return {"AI answer for " + asked, [=](WorkSession& s) { s.AiProgramArrived(asked, program, {}); },
          expected};
}
Step AiWithoutProgram(Expected expected) {
  return {"AI request without a program", [](WorkSession& s) { s.AiRequestEnded(); }, expected};
}
Step SavedOrDeleted(Expected expected) {
  return {"Save or Delete cleared", [](WorkSession& s) { s.EditorCleared(); }, expected};
}

constexpr auto kNothing = WorkOrigin::kNothing;
constexpr auto kExercise = WorkOrigin::kExercise;
constexpr auto kAi = WorkOrigin::kAiAnswer;
constexpr auto kNew = WorkOrigin::kNewProgram;

// The states a step leads to, named for the work they stand for.
const Expected kStart{true, false, kAtStart, "", kNothing};
const Expected kLoadedA{true, true, kExerciseA, "a", kExercise};
const Expected kBlankedA{false, true, kExerciseA, "a", kExercise};
// Emptying keeps the reference text but ends its being live, and drops the title.
const Expected kEmptiedA{true, false, kExerciseA, "", kNew};
// Save is off although the editor's work counts as new: reached by blanking after an emptying, or
// by clearing blanked work.
const Expected kBlankedEmptiedA{false, false, kExerciseA, "", kNew};
const Expected kLoadedB{true, true, kExerciseB, "b", kExercise};
const Expected kAnswered{true, true, kAiProgram, "打招呼", kAi};
const Expected kBlankedAnswer{false, true, kAiProgram, "打招呼", kAi};

struct Sequence {
  std::string name;
  std::vector<Step> steps;
};

// Undo goes back one emptying at a time. In the sequence with two, Save runs off, on, off, on; the
// first Undo gives off with no title, the second gives off with title "a" and a live reference.
// With no emptying left, Undo changes nothing.
const Sequence kSequences[] = {
    {"loaded then blanked",
     {Load("a", kExerciseA, kLoadedA), Blank(kBlankedA), Blank(kBlankedA),
      Load("b", kExerciseB, kLoadedB)}},
    {"a blank click at start",
     {Blank({false, false, kAtStart, "", kNothing}), Empty({true, false, kAtStart, "", kNew})}},
    {"blanked, emptied and undone",
     {Load("a", kExerciseA, kLoadedA), Blank(kBlankedA), Empty(kEmptiedA), Undo(kBlankedA),
      Undo(kBlankedA)}},
    {"two emptyings come back newest first",
     {Load("a", kExerciseA, kLoadedA), Blank(kBlankedA), Empty(kEmptiedA), Blank(kBlankedEmptiedA),
      Empty(kEmptiedA), Undo(kBlankedEmptiedA), Undo(kBlankedA)}},
    {"a load forgets the emptyings before it",
     {Load("a", kExerciseA, kLoadedA), Blank(kBlankedA), Empty(kEmptiedA),
      Load("b", kExerciseB, kLoadedB), Undo(kLoadedB)}},
    {"an AI answer after blanking",
     {Load("a", kExerciseA, kLoadedA), Blank(kBlankedA), AiAnswer("打招呼", kAiProgram, kAnswered),
      Blank(kBlankedAnswer), Empty({true, false, kAiProgram, "", kNew}), Undo(kBlankedAnswer)}},
    {"an AI answer to an emptied editor is no new program",
     {Empty({true, false, kAtStart, "", kNew}), AiAnswer("打招呼", kAiProgram, kAnswered)}},
    {"an AI request that brings no program changes nothing",
     {Load("a", kExerciseA, kLoadedA), Blank(kBlankedA), AiWithoutProgram(kBlankedA)}},
    {"a double-click takes the reference and nothing else",
     {DoubleClick(kTyped, {true, true, kTyped, "", kNothing}),
      Blank({false, true, kTyped, "", kNothing}), Empty({true, false, kTyped, "", kNew}),
      DoubleClick(kExerciseA, {true, true, kExerciseA, "", kNew}),
      // The reference text stays the newest; only whether it is live goes back.
      Undo({false, true, kExerciseA, "", kNothing})}},
    {"Save clears the editor and keeps the reference text",
     {Load("a", kExerciseA, kLoadedA), SavedOrDeleted(kEmptiedA)}},
    {"Delete of blanked work leaves Save off",
     {Load("a", kExerciseA, kLoadedA), Blank(kBlankedA), SavedOrDeleted(kBlankedEmptiedA),
      Load("b", kExerciseB, kLoadedB)}},
};

TEST(WorkSession, EachStepLeadsToItsState) {
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.name);
    // A new session for each sequence keeps emptyings and titles from leaking into the next.
    WorkSession session(kAtStart);
    ASSERT_EQ(Seen(session), kStart);
    for (const Step& step : sequence.steps) {
      step.act(session);
      // EXPECT lets the later steps run after a mismatch, so one wrong state can bring further
      // failures behind it; read the first.
      EXPECT_EQ(Seen(session), step.expected) << "after " << step.action;
    }
  }
}

// Only the pupil's new program asks before it takes an exercise's title.
TEST(WorkSession, OnlyANewProgramAsksBeforeReplacing) {
  const std::pair<WorkOrigin, bool> rows[] = {
      {kNothing, false}, {kExercise, false}, {kAi, false}, {kNew, true}};
  for (const auto& [origin, asks] : rows) {
    // kNothing needs no call below, as a new session already has that origin.
    WorkSession session(kAtStart);
    if (origin == kExercise) session.ExerciseLoaded("a", kExerciseA);
    if (origin == kAi) session.AiProgramArrived("t", kAiProgram, {});
    if (origin == kNew) session.EmptiedByPupil();
    // Makes sure the setup reached the origin in the row, or the answer checked next would prove
    // nothing.
    ASSERT_EQ(session.Origin(), origin);
    EXPECT_EQ(session.AsksBeforeReplacing(), asks) << static_cast<int>(origin);
  }
}

TEST(WorkSession, AiStagesAreTheLastAnswersAndGoWhenARequestEnds) {
  WorkSession session(kAtStart);
  EXPECT_EQ(session.AiStages().fragments, Lines{});
  session.AiProgramArrived("t", kAiProgram, {{"answer"}, {"data: 1", "data: 2"}, {"'''", "x"}});
  EXPECT_EQ(session.AiStages().answer, Lines{"answer"});
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the comma
  // inside the braces.
  EXPECT_EQ(session.AiStages().response, (Lines{"data: 1", "data: 2"}));
  EXPECT_EQ(session.AiStages().fragments, (Lines{"'''", "x"}));
  session.AiRequestEnded();
  EXPECT_EQ(session.AiStages().answer, Lines{});
  EXPECT_EQ(session.AiStages().response, Lines{});
  // Ending a request leaves exactly one fragment, even with no answer before it, as "stages 1" in
  // the next test shows.
  EXPECT_EQ(session.AiStages().fragments, Lines{"'''"});
}

// The controls follow every step that sets a part, even to what it was,
// and hear nothing of a part a step leaves alone.
TEST(WorkSession, TellsTheControlsOfEveryPartAStepSets) {
  WorkSession session(kAtStart);
  std::string heard;
  // The callbacks are set after construction, so nothing the constructor does is recorded.
  session.OnSaveAllowedSet = [&](bool allowed) { heard += allowed ? "save on;" : "save off;"; };
  session.OnReferenceSet = [&](const Lines& lines) { heard += "reference " + lines.at(0) + ";"; };
  session.OnAiStagesSet = [&](const AiAnswerStages& stages) {
    heard += "stages " + std::to_string(stages.fragments.size()) + ";";
  };
  // The rows share one session and must stay in this order. The first EmptyingUndone takes back
  // the one emptying and turns Save off again; the second finds none and is silent.
  const std::pair<std::function<void()>, std::string> rows[] = {
      {[&] { session.ExerciseLoaded("a", kExerciseA); }, "reference x = 70;save on;"},
      {[&] { session.ExerciseLoaded("a", kExerciseA); }, "reference x = 70;save on;"},
      {[&] { session.Blanked(); }, "save off;"},
      {[&] { session.Blanked(); }, "save off;"},
      {[&] { session.ReferenceTaken(kTyped); }, "reference typed;"},
      {[&] { session.EmptiedByPupil(); }, "save on;"},
      {[&] { session.EmptyingUndone(); }, "save off;"},
      {[&] { session.EmptyingUndone(); }, ""},
      {[&] { session.EditorCleared(); }, ""},
      {[&] { session.AiRequestEnded(); }, "stages 1;"},
      {[&] { session.AiProgramArrived("t", kAiProgram, {}); },
       "stages 0;reference print('你好');save on;"},
  };
  int row = 0;
  for (const auto& [act, expected] : rows) {
    // Cleared before each call so that a row sees only its own step's messages, in the order they
    // came.
    heard.clear();
    act();
    EXPECT_EQ(heard, expected) << "row " << row++;
  }
}

}  // namespace
}  // namespace tavuno
