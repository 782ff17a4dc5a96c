#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/run_outcome.h"
#include "check/sandbox_command.h"
#include "check/test_inputs.h"
#include "check/verdict.h"

namespace tavuno {

class BackgroundTask;
class RunFolder;

// One program to start, as the child-process layer takes it: always with an
// empty environment.
struct ProgramStart {
  std::vector<std::string> argv;
  // The account it runs as; none for this one.
  std::optional<unsigned> user;
  // Written to standard input.
  std::string input;
  std::chrono::milliseconds time_limit{10'000};
  // Kept of standard output and standard error; the rest is dropped.
  std::size_t output_limit = 1 << 20;
  std::size_t error_limit = 64 << 10;
};

// Starts a program and calls `on_end` once when it has ended (from the main
// loop in the window, at once in a test).
using StartProgram =
    std::function<void(const ProgramStart& start, std::function<void(ProgramEnd)> on_end)>;

// What a check found: the verdict and every run, for the result window.
struct CheckResult {
  Verdict verdict;
  std::vector<Answers> inputs;
  // One run for each of the inputs, or a single run for a program that
  // asked for no answer.
  std::vector<RunOutcome> pupil;
  // The same; empty when there was no reference.
  std::vector<RunOutcome> reference;
};

// The verdict a check gives without running anything: blanks left in the
// pupil's program, or no sandbox (`sandbox_problem` from SandboxProblem).
std::optional<Verdict> VerdictBeforeRunning(const std::string& pupil,
                                            const std::optional<std::string>& sandbox_problem);

// Where each program of a check finds its own X server; none for a
// program that does not draw. The two never share one.
struct CheckDisplays {
  std::optional<XServerFiles> pupil;
  std::optional<XServerFiles> reference;
};

// Whether the program opens a window (turtle or tkinter) and so needs the
// check's X server.
bool NeedsDisplay(const std::string& program);

// Whether the program may ask for an answer; one that cannot prints the same
// for every list of answers, so it runs once. One that may but does not is
// found out by its first run.
bool MayReadInput(const std::string& program);

// One check: the pupil's program and the reference, each in a sandbox of
// its own that makes every run (with the reference's inputs), started side
// by side, and the verdict once both have ended. Destroying it drops the
// programs' files; ending the programs themselves is the child-process
// layer's part.
class CheckSession {
 public:
  // `settings` gives the tools and the root links, `displays` each
  // program's X server; the files are made per run.
  CheckSession(std::string pupil, std::optional<std::string> reference, SandboxSettings settings,
               CheckDisplays displays = {});
  ~CheckSession();
  CheckSession(const CheckSession&) = delete;
  CheckSession& operator=(const CheckSession&) = delete;

  // Starts both programs; `on_done` runs once, from the main loop, after
  // the last has ended and the verdict is found (on a thread of its own, as
  // comparing large drawings takes long). Throws AppError when the
  // programs' files cannot be made; then nothing started.
  void Start(const StartProgram& start, std::function<void(CheckResult)> on_done);

  // Every program has ended and only the verdict is awaited: nothing is
  // left running that destroying the session would leave behind.
  bool Judging() const { return judging_ != nullptr; }

 private:
  struct Program;
  void Ended(const Program& program, const ProgramEnd& end);

  std::string pupil_;
  std::optional<std::string> reference_;
  SandboxSettings settings_;
  CheckDisplays displays_;
  std::vector<std::unique_ptr<Program>> programs_;
  std::size_t pending_ = 0;
  bool some_run_not_started_ = false;
  CheckResult result_;
  std::function<void(CheckResult)> on_done_;
  std::unique_ptr<BackgroundTask> judging_;
};

}  // namespace tavuno
