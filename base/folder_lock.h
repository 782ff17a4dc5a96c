#pragma once

#include <string>

namespace tavuno {

// The lock file in the working folder that lets one Tavuno at a time use it:
// two would share a.sh, ruvo.xls and Tavuno.py and see each other's answers
// and programs.
inline constexpr char kFolderLockName[] = ".tavuno.lock";

// A lock on a file, held for the life of the object. The kernel frees it
// when the process ends, however it ends (kill -9 included), and no started
// program inherits it: an editor left running after Tavuno closes does not
// keep the next Tavuno out.
class FolderLock {
 public:
  // Takes the lock on `path`, creating the file when it is missing; the file
  // itself is never removed, so that two starts always lock the same file.
  explicit FolderLock(const std::string& path);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // True when another open of the file, in this process or another, holds
  // the lock. A lock file that cannot be opened or locked at all (a folder
  // nobody may write, a FIFO of that name) keeps nobody out: what cannot be
  // written there cannot be shared either.
  bool HeldByAnother() const { return held_by_another_; }

 private:
  int fd_ = -1;
  bool held_by_another_ = false;
};

}  // namespace tavuno
