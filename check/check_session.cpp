#include "check/check_session.h"

#include <regex>

#include "check/blanks_left.h"
#include "check/run_folder.h"

namespace tavuno {
namespace {

constexpr char kProgramNotStarted[] =
    "程序没能在沙箱里启动。请老师确认已经安装了 bubblewrap 和 python3"
    "（sudo apt install bubblewrap python3），然后再检查一次。";

}  // namespace

struct CheckSession::Run {
  std::unique_ptr<RunFolder> folder;
  bool reference = false;
  std::size_t index = 0;
};

std::optional<Verdict> VerdictBeforeRunning(const std::string& pupil,
                                            const std::optional<std::string>& sandbox_problem) {
  if (const int blanks = BlanksLeft(pupil); blanks > 0) return BlanksLeftVerdict(blanks);
  if (sandbox_problem) return SandboxMissingVerdict(*sandbox_problem);
  return std::nullopt;
}

bool NeedsDisplay(const std::string& program) {
  static const std::regex kWindowModule(R"(\b(turtle|tkinter|Tkinter)\b)");
  return std::regex_search(program, kWindowModule);
}

CheckSession::CheckSession(std::string pupil, std::optional<std::string> reference,
                           SandboxSettings settings)
    : pupil_(std::move(pupil)), reference_(std::move(reference)), settings_(std::move(settings)) {}

CheckSession::~CheckSession() = default;

void CheckSession::Start(const StartProgram& start, std::function<void(CheckResult)> on_done) {
  on_done_ = std::move(on_done);
  // The inputs always come from the reference, so a blanked input line in
  // the pupil's copy changes nothing.
  result_.inputs = TestInputRuns(reference_ ? *reference_ : pupil_);
  const std::size_t count = result_.inputs.size();
  result_.pupil.resize(count);
  if (reference_) result_.reference.resize(count);
  const std::optional<unsigned> owner = settings_.drop_to_unprivileged_user
                                            ? std::optional<unsigned>(kUnprivilegedUid)
                                            : std::nullopt;
  for (std::size_t index = 0; index < count; ++index) {
    for (bool reference : {false, true}) {
      if (reference && !reference_) continue;
      auto run = std::make_unique<Run>();
      run->folder = std::make_unique<RunFolder>(reference ? *reference_ : pupil_, owner);
      run->reference = reference;
      run->index = index;
      runs_.push_back(std::move(run));
    }
  }
  pending_ = runs_.size();
  for (const std::unique_ptr<Run>& run : runs_) {
    SandboxSettings settings = settings_;
    settings.program_file = run->folder->ProgramFile();
    settings.report_file = run->folder->ReportFile();
    ProgramStart program;
    program.argv = SandboxArgv(settings, HarnessCommand(result_.inputs[run->index]));
    Run* ended = run.get();
    start(program, [this, ended](const ProgramEnd& end) { Ended(*ended, end); });
  }
}

void CheckSession::Ended(Run& run, const ProgramEnd& end) {
  std::vector<RunOutcome>& outcomes = run.reference ? result_.reference : result_.pupil;
  outcomes[run.index] = InterpretRun(end, run.folder->ReadReport());
  if (!end.started) some_run_not_started_ = true;
  if (--pending_ > 0) return;
  // Two programs that never ran printed the same nothing: that is no
  // verdict on the pupil's work.
  if (some_run_not_started_) {
    result_.verdict = SandboxMissingVerdict(kProgramNotStarted);
  } else {
    result_.verdict =
        reference_ ? JudgeRuns(result_.pupil, result_.reference) : JudgeAlone(result_.pupil);
  }
  // The callback may destroy this session.
  auto on_done = std::move(on_done_);
  on_done(std::move(result_));
}

}  // namespace tavuno
