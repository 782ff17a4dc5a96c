#pragma once

#include <chrono>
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
  // With a class folder, the record is handed in there under `hand_in_name`.
  std::optional<std::string> class_folder;
  std::string hand_in_name;
  // A shared PC's pupil gets the record handed in earlier back first.
  bool read_back = false;
  // Every disk write of the worker waits this long first: for measuring the
  // window while the disk is slow, and for a server that hangs.
  std::chrono::milliseconds write_delay{0};
};

// Writes the pupil's record on a thread of its own. The caller only queues:
// it never touches the disk and never waits for a lock held during a write.
// A record that cannot be written is dropped with one line on standard error;
// nothing reaches the caller.
class ProgressRecorder {
 public:
  explicit ProgressRecorder(RecorderSettings settings);
  // Hands in once more, if there is a class folder, and waits at most
  // kClosingLimit for the worker; a worker stuck on a dead server is left
  // behind.
  ~ProgressRecorder();
  ProgressRecorder(const ProgressRecorder&) = delete;
  ProgressRecorder& operator=(const ProgressRecorder&) = delete;

  static constexpr std::chrono::milliseconds kClosingLimit{2000};

  // Stamps the event with the time now and queues it.
  void Record(ProgressEvent event);
  // Queues a copy of the record to the class folder after what is queued;
  // nothing without a class folder.
  void HandIn();
  // Waits until everything queued so far is done, for at most `limit`. For
  // tests and benchmarks; the window never waits.
  bool WaitUntilIdle(std::chrono::milliseconds limit);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace tavuno
