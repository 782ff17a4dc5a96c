#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>

namespace tavuno {

// The folders on a drive without any trash where the user has agreed, in
// this run, that what a save or delete replaces goes for good. Such a drive
// will not grow a trash while the program runs, so the question is asked
// once per folder and start. Folders are told apart by device and inode, so
// another spelling of the path or another working directory is the same
// folder.
class TrashlessFolders {
 public:
  void Add(const std::string& folder);
  bool Contains(const std::string& folder) const;

 private:
  std::set<std::pair<dev_t, ino_t>> folders_;
};

}  // namespace tavuno
