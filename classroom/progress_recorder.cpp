#include "classroom/progress_recorder.h"

#include <glib.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "classroom/hand_in.h"

namespace tavuno {
namespace {

// Past this many unwritten events (a disk that has stopped answering), new
// ones are dropped instead of filling the memory.
constexpr std::size_t kMostQueued = 10000;

void Complain(const std::string& what) { std::fprintf(stderr, "tavuno: %s\n", what.c_str()); }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

struct ProgressRecorder::Shared {
  explicit Shared(RecorderSettings settings) : settings(std::move(settings)) {}

  const RecorderSettings settings;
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

  // The worker's own; never touched under the mutex.
  std::unique_ptr<ProgressStore> store;
  bool started = false;

  void Run();
  void Start();
  ProgressStore* OpenStore();
  void Write(std::vector<ProgressEvent> batch);
  void HandInNow();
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
    if (hand_in) HandInNow();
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
  if (settings.read_back && settings.class_folder) {
    try {
      SlowDown();
      ReadBackHandedIn(*settings.class_folder, settings.hand_in_name, settings.record_path);
    } catch (const std::exception& error) {
      Complain(std::string("earlier record not read back: ") + error.what());
    }
  }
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

void ProgressRecorder::Shared::HandInNow() {
  if (!settings.class_folder) return;
  try {
    SlowDown();
    tavuno::HandIn(*OpenStore(), *settings.class_folder, settings.hand_in_name);
  } catch (const std::exception& error) {
    Complain(std::string("progress not handed in: ") + error.what());
  }
}

ProgressRecorder::ProgressRecorder(RecorderSettings settings)
    : shared_(std::make_shared<Shared>(std::move(settings))) {
  // The thread keeps its own share, so a worker left behind at the end
  // never reaches freed memory.
  std::thread([shared = shared_] { shared->Run(); }).detach();
}

ProgressRecorder::~ProgressRecorder() {
  std::unique_lock lock(shared_->mutex);
  shared_->closing = true;
  if (shared_->settings.class_folder) shared_->hand_in_wanted = true;
  shared_->wake.notify_one();
  shared_->idle.wait_for(lock, kClosingLimit, [this] { return shared_->finished; });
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
  std::unique_lock lock(shared_->mutex);
  return shared_->idle.wait_for(lock, limit, [this] {
    return shared_->finished ||
           (!shared_->working && shared_->events.empty() && !shared_->hand_in_wanted);
  });
}

}  // namespace tavuno
