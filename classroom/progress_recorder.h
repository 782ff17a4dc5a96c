#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "classroom/progress_event.h"
#include "classroom/progress_store.h"

namespace tavuno {

struct RecorderSettings {
  // The pupil's own record file; its folder is made when missing.
  std::string record_path;
  PupilIdentity pupil;
  // With a class folder, the record is handed in there under `hand_in_name`
  // by `hand_in_program` (given kHandInOption, RunHandInCommand) in a
  // process of its own, given up after `hand_in_limit`. `on_hand_ins_failing`
  // hears, on the main loop, of HandInProcesses::kFailuresToTell failures
  // in a row.
  std::optional<std::string> class_folder;
  std::string hand_in_name;
  std::string hand_in_program;
  std::chrono::milliseconds hand_in_limit{30000};
  std::function<void()> on_hand_ins_failing;
  // A shared PC's pupil gets the record handed in earlier back first, by
  // the same program (kReadBackOption) within the same limit; nothing is
  // written before.
  bool read_back = false;
  // Every disk write of the worker waits this long first: for measuring the
  // window while the disk is slow, and for a server that hangs.
  std::chrono::milliseconds write_delay{0};
};

// Writes the pupil's record on a thread of its own and hands it in through
// HandInProcesses. The caller only queues: it never touches the disk and
// never waits for a lock held during a write. A record that cannot be
// written or handed in is dropped with one line on standard error; only
// `on_hand_ins_failing` reaches the caller. Made, used and closed on the
// thread of the GLib main loop, which starts the hand-ins.
class ProgressRecorder {
 public:
  explicit ProgressRecorder(RecorderSettings settings);
  // Closes it (Close).
  ~ProgressRecorder();
  ProgressRecorder(const ProgressRecorder&) = delete;
  ProgressRecorder& operator=(const ProgressRecorder&) = delete;

  static constexpr std::chrono::milliseconds kClosingLimit{2000};

  // Waits at most kClosingLimit for the worker to write what is queued (a
  // worker stuck on a dead disk is left behind), then hands in once more, if
  // there is a class folder, without waiting for that hand-in or one still
  // on its way. Also done by exit(), through which a signal ends the program
  // (logging out sends one) without destroying the window.
  void Close();

  // Stamps the event with the time now and queues it.
  void Record(ProgressEvent event);
  // Queues a copy of the record to the class folder after what is queued;
  // nothing without a class folder.
  void HandIn();
  // Waits until everything queued so far is done, hand-ins included, for at
  // most `limit`, running the default main context meanwhile. For tests and
  // benchmarks; the window never waits.
  bool WaitUntilIdle(std::chrono::milliseconds limit);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace tavuno
