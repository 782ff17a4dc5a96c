#include "check/check_session.h"

#include <regex>

#include "base/background_task.h"
#include "check/blanks_left.h"
#include "check/run_folder.h"
#include "check/run_records.h"

namespace tavuno {
namespace {

constexpr auto kSandboxGrace = std::chrono::seconds(5);

constexpr char kProgramNotStarted[] =
    "程序没能在沙箱里启动。请老师确认已经安装了 bubblewrap 和 python3"
    "（sudo apt install bubblewrap python3），然后再检查一次。";

}  // namespace

struct CheckSession::Program {
  std::unique_ptr<RunFolder> folder;
  bool reference = false;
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

bool MayReadInput(const std::string& program) {
  // Every way the harness answers: input(), turtle's textinput() and
  // numinput(), sys.stdin, the dialogs' askstring() and the like.
  static const std::regex kReading(R"(input|stdin|ask)");
  return std::regex_search(program, kReading);
}

CheckSession::CheckSession(std::string pupil, std::optional<std::string> reference,
                           SandboxSettings settings, CheckDisplays displays)
    : pupil_(std::move(pupil)),
      reference_(std::move(reference)),
      settings_(std::move(settings)),
      displays_(std::move(displays)) {}

CheckSession::~CheckSession() = default;

void CheckSession::Start(const StartProgram& start, std::function<void(CheckResult)> on_done) {
  on_done_ = std::move(on_done);
  // The inputs always come from the reference, so a blanked input line in
  // the pupil's copy changes nothing.
  result_.inputs = TestInputRuns(reference_ ? *reference_ : pupil_);
  result_.pupil.resize(result_.inputs.size());
  if (reference_) result_.reference.resize(result_.inputs.size());
  // A sandbox entered as another account must be able to read the files.
  const std::optional<unsigned> owner = SandboxUser(settings_);
  for (bool reference : {false, true}) {
    if (reference && !reference_) continue;
    auto program = std::make_unique<Program>();
    const std::string& code = reference ? *reference_ : pupil_;
    program->folder = std::make_unique<RunFolder>(code, owner);
    program->reference = reference;
    // Answers cannot change what it does: once is enough.
    if (!MayReadInput(code)) (reference ? result_.reference : result_.pupil).resize(1);
    programs_.push_back(std::move(program));
  }
  pending_ = programs_.size();
  for (const std::unique_ptr<Program>& program : programs_) {
    SandboxSettings settings = settings_;
    settings.program_file = program->folder->ProgramFile();
    settings.display = program->reference ? displays_.reference : displays_.pupil;
    const std::size_t count = (program->reference ? result_.reference : result_.pupil).size();
    const std::vector<Answers> inputs(result_.inputs.begin(),
                                      result_.inputs.begin() + static_cast<std::ptrdiff_t>(count));
    ProgramStart start_program;
    start_program.argv = SandboxArgv(
        settings,
        HarnessCommand(inputs, kRunWallLimit, kSandboxProgram,
                       settings.harness_compiled ? kSandboxHarnessCompiled : kSandboxHarnessSource,
                       settings.filter_file.empty() ? "" : kSandboxFilter));
    start_program.user = SandboxUser(settings);
    // The harness ends each run at its own limit; this is for the sandbox
    // as a whole, should it hang.
    start_program.time_limit = kRunWallLimit + kSandboxGrace;
    start_program.output_limit = HarnessOutputLimit(count);
    Program* ended = program.get();
    start(start_program, [this, ended](const ProgramEnd& end) { Ended(*ended, end); });
  }
}

void CheckSession::Ended(const Program& program, const ProgramEnd& end) {
  std::vector<RunOutcome>& outcomes = program.reference ? result_.reference : result_.pupil;
  std::vector<RunRecord> runs = SplitRuns(end, outcomes.size());
  for (std::size_t index = 0; index < runs.size(); ++index) {
    outcomes[index] = InterpretRun(runs[index].end, std::move(runs[index].report));
    if (!runs[index].end.started) some_run_not_started_ = true;
  }
  // A program that asked for no answer printed the same in every run: it is
  // shown, and compared, once.
  if (outcomes.size() > 1 && !outcomes.front().read_input) outcomes.resize(1);
  if (--pending_ > 0) return;
  // The thread owns the runs while it judges them, so that a session
  // destroyed meanwhile leaves it nothing dangling.
  auto result = std::make_shared<CheckResult>(std::move(result_));
  const bool not_started = some_run_not_started_;
  const bool alone = !reference_;
  judging_ = std::make_unique<BackgroundTask>(
      [result, not_started, alone] {
        // Two programs that never ran printed the same nothing: that is no
        // verdict on the pupil's work.
        if (not_started) {
          result->verdict = SandboxMissingVerdict(kProgramNotStarted);
        } else {
          result->verdict =
              alone ? JudgeAlone(result->pupil) : JudgeRuns(result->pupil, result->reference);
        }
      },
      [this, result] {
        // The callback may destroy this session.
        auto on_done = std::move(on_done_);
        on_done(std::move(*result));
      });
}

}  // namespace tavuno
