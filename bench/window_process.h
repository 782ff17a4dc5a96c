#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace tavuno::bench {

// One whole run of a start-up probe.
struct ProbeRun {
  bool ok = false;
  // From just before the fork to the moment the probe reports its window drawn.
  double seconds = 0;
  // The probe's peak resident memory, as wait4 reports it.
  double peak_mib = 0;
};

// Starts `argv` as a process of its own, reads the monotonic time it prints
// when its window is drawn, and waits for its end. A probe that has not
// drawn within `limit` is killed and counts as failed.
inline ProbeRun RunProbe(const std::vector<std::string>& argv,
                         std::chrono::seconds limit = std::chrono::seconds(30)) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return {};
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string printed;
  char chunk[256];
  ssize_t got;
  const auto deadline = started + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    if ((got = ::read(out[0], chunk, sizeof chunk)) <= 0) break;
    printed.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  ProbeRun run;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || printed.empty()) return run;
  const std::chrono::nanoseconds drawn(std::stoll(printed));
  run.ok = true;
  run.seconds = std::chrono::duration<double>(drawn - started.time_since_epoch()).count();
  run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The folder this program runs from, with its final "/".
inline std::string OwnFolder() {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "./";
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace tavuno::bench
