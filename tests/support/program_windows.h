#pragma once

// For tests that start the real program as a process of its own and look
// at it from outside: waiting on a condition, and the windows it shows on
// the test's X server (through xdotool).

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tavuno::testing {

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                    std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(step);
  }
  return condition();
}

// What a shell command prints, its errors left out.
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
    ::pclose(pipe);
  }
  return output;
}

// The names of the windows a process shows ("" for a box without a title).
inline std::vector<std::string> ShownWindowNames(pid_t pid) {
  std::vector<std::string> names;
  const std::string ids =
      CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(pid));
  for (std::size_t start = 0, end; (end = ids.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::string name = CommandOutput("xdotool getwindowname " + ids.substr(start, end - start));
    if (!name.empty() && name.back() == '\n') name.pop_back();
    names.push_back(name);
  }
  return names;
}

inline bool ShowsMainWindow(pid_t pid) {
  for (const std::string& name : ShownWindowNames(pid)) {
    if (name == "Tavuno") return true;
  }
  return false;
}

// The program (TAVUNO_PROGRAM), started as the launcher would in `folder`,
// with `environment` added to ours and its errors appended to `errors`.
class Program {
 public:
  explicit Program(const std::filesystem::path& folder,
                   const std::vector<std::string>& environment = {},
                   const std::filesystem::path& errors = "/dev/null") {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
      const int log = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(log, STDERR_FILENO);
      ::execl(TAVUNO_PROGRAM, TAVUNO_PROGRAM, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // Waits for the end: a program whose files sit on a hung share must be
  // given up only once nothing can hold it any more.
  ~Program() {
    if (!Ended()) KillHard();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  // A failed start has nothing to wait for.
  bool Ended() {
    if (!ended_ && pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_ || pid_ <= 0;
  }
  bool Running() { return !Ended(); }
  // The exit status once it ended by itself, -1 while it runs or when a
  // signal ended it.
  int ExitStatus() {
    Ended();
    return WIFEXITED(status_) && ended_ ? WEXITSTATUS(status_) : -1;
  }
  void KillHard() {
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    ended_ = true;
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace tavuno::testing
