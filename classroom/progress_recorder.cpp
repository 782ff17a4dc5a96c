#include "classroom/progress_recorder.h"

#include <glib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "base/callback_guard.h"
#include "classroom/hand_in_command.h"
#include "classroom/hand_in_processes.h"
#include "process/child_process.h"

namespace tavuno {
namespace {

// Past this many unwritten events (a disk that has stopped answering), new
// ones are dropped instead of filling the memory.
constexpr std::size_t kMostQueued = 10000;

void Complain(const std::string& what) { std::fprintf(stderr, "tavuno: %s\n", what.c_str()); }

// The recorders alive now, for the exit handler. Never destroyed, so that
// they outlive every other exit step.
std::mutex& LiveMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::vector<ProgressRecorder*>& Live() {
  static auto* live = new std::vector<ProgressRecorder*>;
  return *live;
}

void CloseLiveRecorders() {
  std::vector<ProgressRecorder*> live;
  {
    const std::lock_guard lock(LiveMutex());
    live = Live();
  }
  for (ProgressRecorder* recorder : live) recorder->Close();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

struct ProgressRecorder::Shared : std::enable_shared_from_this<ProgressRecorder::Shared> {
  explicit Shared(RecorderSettings settings) : settings(std::move(settings)) {
    if (!this->settings.class_folder) return;
    HandInProcessSettings hand_in;
    hand_in.command = {this->settings.hand_in_program, kHandInOption};
    hand_in.arguments = HandInArguments(this->settings.record_path, *this->settings.class_folder,
                                        this->settings.hand_in_name);
    hand_in.time_limit = this->settings.hand_in_limit;
    hand_in.on_failing = this->settings.on_hand_ins_failing;
    hand_ins = std::make_shared<HandInProcesses>(std::move(hand_in));
  }

  const RecorderSettings settings;
  // Touched on the main loop's thread only; none without a class folder.
  std::shared_ptr<HandInProcesses> hand_ins;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  // Guarded by `mutex`; the worker swaps it for an empty one, so the lock is
  // held for a moment whatever the length.
  std::vector<ProgressEvent> events;
  bool hand_in_wanted = false;
  bool closing = false;
  // True from the start until the earlier record is read back.
  bool working = true;
  bool finished = false;
  // Hand-ins the worker has asked the main loop for and it has not started.
  int hand_ins_asked = 0;
  // The earlier record is on its way back: the worker writes nothing yet.
  bool reading_back = false;

  // The main loop's own: the read-back's process and its time limit.
  std::unique_ptr<ChildProcess> read_back;
  guint read_back_timer = 0;

  // The worker's own; never touched under the mutex.
  std::unique_ptr<ProgressStore> store;
  bool started = false;

  void Run();
  void Start();
  ProgressStore* OpenStore();
  void Write(std::vector<ProgressEvent> batch);
  void AskForHandIn();
  static gboolean StartHandIn(gpointer shared);
  void StartReadBack();
  void EndReadBack();
  static gboolean ReadBackTooLong(gpointer shared);
  void SlowDown() const {
    if (settings.write_delay.count() > 0) std::this_thread::sleep_for(settings.write_delay);
  }
};

void ProgressRecorder::Shared::Run() {
  Start();
  std::unique_lock lock(mutex);
  working = false;
  idle.notify_all();
  for (;;) {
    wake.wait(lock, [this] { return closing || hand_in_wanted || !events.empty(); });
    std::vector<ProgressEvent> batch;
    batch.swap(events);
    const bool hand_in = hand_in_wanted;
    hand_in_wanted = false;
    const bool last = closing;
    working = true;
    lock.unlock();
    Write(std::move(batch));
    if (hand_in) AskForHandIn();
    lock.lock();
    working = false;
    if (last && events.empty() && !hand_in_wanted) break;
    if (events.empty() && !hand_in_wanted) idle.notify_all();
  }
  finished = true;
  idle.notify_all();
}

void ProgressRecorder::Shared::Start() {
  g_mkdir_with_parents(FolderOf(settings.record_path).c_str(), 0700);
  std::unique_lock lock(mutex);
  wake.wait(lock, [this] { return !reading_back; });
}

void ProgressRecorder::Shared::StartReadBack() {
  ChildOptions options = HandInChildOptions(
      {settings.hand_in_program, kReadBackOption},
      HandInArguments(settings.record_path, *settings.class_folder, settings.hand_in_name));
  read_back = std::make_unique<ChildProcess>();
  const bool started = read_back->Start(std::move(options), [this](ChildResult result) {
    if (!result.exited || result.exit_status != 0)
      Complain("earlier record not read back: " + HandInFailureReason(result));
    EndReadBack();
  });
  if (!started) {
    Complain("earlier record not read back: " + settings.hand_in_program + " did not start");
    EndReadBack();
    return;
  }
  const std::lock_guard lock(mutex);
  reading_back = true;
  read_back_timer =
      g_timeout_add(static_cast<guint>(settings.hand_in_limit.count()), &ReadBackTooLong, this);
}

gboolean ProgressRecorder::Shared::ReadBackTooLong(gpointer shared) {
  RunGuarded("read-back time limit", [&] {
    auto* self = static_cast<Shared*>(shared);
    self->read_back_timer = 0;
    Complain("earlier record not read back: the class folder did not answer");
    self->EndReadBack();
  });
  return G_SOURCE_REMOVE;
}

// A read-back still running is killed: once the kill has reached it, it
// writes nothing more, and it only ever renames a whole copy into place.
void ProgressRecorder::Shared::EndReadBack() {
  if (read_back_timer) g_source_remove(read_back_timer);
  read_back_timer = 0;
  // Destroyed from its own end callback is allowed; a running one is killed.
  read_back.reset();
  {
    const std::lock_guard lock(mutex);
    reading_back = false;
  }
  wake.notify_all();
}

ProgressStore* ProgressRecorder::Shared::OpenStore() {
  if (!store) {
    // Opened again after each failure: a folder that was read-only or full
    // may take the next record.
    auto opened = std::make_unique<ProgressStore>(settings.record_path);
    opened->SetPupil(settings.pupil);
    store = std::move(opened);
  }
  return store.get();
}

void ProgressRecorder::Shared::Write(std::vector<ProgressEvent> batch) {
  if (batch.empty()) return;
  try {
    SlowDown();
    OpenStore()->Append(batch);
  } catch (const std::exception& error) {
    store.reset();
    Complain("progress record not written (" + std::to_string(batch.size()) +
             (batch.size() == 1 ? " event): " : " events): ") + error.what());
  }
}

void ProgressRecorder::Shared::AskForHandIn() {
  if (!hand_ins) return;
  try {
    // The record the hand-in copies, with the pupil named, even before the
    // first event.
    OpenStore();
  } catch (const std::exception& error) {
    store.reset();
    Complain(std::string("progress not handed in: ") + error.what());
    return;
  }
  {
    const std::lock_guard lock(mutex);
    ++hand_ins_asked;
  }
  g_idle_add_full(
      G_PRIORITY_DEFAULT, &StartHandIn, new std::shared_ptr<Shared>(shared_from_this()),
      +[](gpointer shared) { delete static_cast<std::shared_ptr<Shared>*>(shared); });
}

gboolean ProgressRecorder::Shared::StartHandIn(gpointer shared_pointer) {
  RunGuarded("hand-in", [&] {
    Shared& shared = **static_cast<std::shared_ptr<Shared>*>(shared_pointer);
    {
      const std::lock_guard lock(shared.mutex);
      --shared.hand_ins_asked;
    }
    shared.hand_ins->Start();
  });
  return G_SOURCE_REMOVE;
}

ProgressRecorder::ProgressRecorder(RecorderSettings settings)
    : shared_(std::make_shared<Shared>(std::move(settings))) {
  // The thread keeps its own share, so a worker left behind at the end
  // never reaches freed memory.
  if (shared_->settings.read_back && shared_->settings.class_folder) shared_->StartReadBack();
  std::thread([shared = shared_] { shared->Run(); }).detach();
  static const bool exit_step = std::atexit(&CloseLiveRecorders) == 0;
  (void)exit_step;
  const std::lock_guard lock(LiveMutex());
  Live().push_back(this);
}

ProgressRecorder::~ProgressRecorder() {
  {
    const std::lock_guard lock(LiveMutex());
    std::erase(Live(), this);
  }
  Close();
}

void ProgressRecorder::Close() {
  // What came back so far is not waited for: the events go to the pupil's
  // own record, and the copy handed in keeps the earlier events, since a
  // copy with fewer never replaces it.
  if (shared_->read_back) shared_->EndReadBack();
  {
    std::unique_lock lock(shared_->mutex);
    shared_->closing = true;
    if (shared_->hand_ins) shared_->hand_in_wanted = true;
    shared_->wake.notify_one();
    shared_->idle.wait_for(lock, kClosingLimit, [this] { return shared_->finished; });
  }
  if (shared_->hand_ins) shared_->hand_ins->StartLast();
}

void ProgressRecorder::Record(ProgressEvent event) {
  event.time_utc = UtcTimeText(g_get_real_time() / G_USEC_PER_SEC);
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->events.size() >= kMostQueued) {
      Complain("progress record not written: too many events waiting for the disk");
      return;
    }
    shared_->events.push_back(std::move(event));
  }
  shared_->wake.notify_one();
}

void ProgressRecorder::HandIn() {
  if (!shared_->settings.class_folder) return;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->hand_in_wanted = true;
  }
  shared_->wake.notify_one();
}

bool ProgressRecorder::WaitUntilIdle(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    {
      std::unique_lock lock(shared_->mutex);
      const bool written = shared_->finished || (!shared_->working && shared_->events.empty() &&
                                                 !shared_->hand_in_wanted);
      if (written && shared_->hand_ins_asked == 0 &&
          (!shared_->hand_ins || shared_->hand_ins->Idle()))
        return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      // Woken early when the worker is done; the hand-ins end on the main
      // context, which is looked at again at least this often.
      shared_->idle.wait_for(lock, std::chrono::milliseconds(10));
    }
  }
}

}  // namespace tavuno
