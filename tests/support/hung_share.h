#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace tavuno::testing {

// `folder` served at `mountpoint` through FUSE (tests/support/hung_share.cpp)
// until Hang(); from then on every call on the mount waits for good, as on
// a server whose network is gone, and cannot be killed until the share
// ends with this object.
class HungShare {
 public:
  // A program of the test's own and the kernel's FUSE device are there;
  // mounting still needs root.
  static bool Possible() {
    return !std::string(TAVUNO_HUNG_SHARE).empty() && ::access("/dev/fuse", R_OK | W_OK) == 0;
  }

  HungShare(const std::filesystem::path& folder, const std::filesystem::path& mountpoint)
      : mountpoint_(mountpoint) {
    std::filesystem::create_directories(mountpoint);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execl(TAVUNO_HUNG_SHARE, TAVUNO_HUNG_SHARE, folder.c_str(), mountpoint.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) return;
    struct stat parent {};
    ::stat(mountpoint.parent_path().c_str(), &parent);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!mounted_ && std::chrono::steady_clock::now() < until) {
      struct stat status {};
      mounted_ = ::stat(mountpoint.c_str(), &status) == 0 && status.st_dev != parent.st_dev;
      if (!mounted_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Ending the server gives every call that waits for it an error.
  // A pid of -1 would be every process of the user's.
  ~HungShare() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::umount2(mountpoint_.c_str(), MNT_DETACH);
  }
  HungShare(const HungShare&) = delete;
  HungShare& operator=(const HungShare&) = delete;

  bool Mounted() const { return mounted_; }
  void Hang() {
    if (pid_ > 0) ::kill(pid_, SIGUSR1);
  }

 private:
  std::filesystem::path mountpoint_;
  pid_t pid_ = -1;
  bool mounted_ = false;
};

// How many processes have `words` in their command line (its arguments
// joined by spaces).
inline int ProcessesWith(const std::string& words) {
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::FILE* file = std::fopen((entry.path() / "cmdline").c_str(), "r");
    if (!file) continue;
    std::string line;
    for (int c; (c = std::fgetc(file)) != EOF;) line += c ? static_cast<char>(c) : ' ';
    std::fclose(file);
    if (line.find(words) != std::string::npos) ++found;
  }
  return found;
}

}  // namespace tavuno::testing
