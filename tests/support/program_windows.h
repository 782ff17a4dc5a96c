#pragma once

// For tests that start the real program as a process of its own and look
// at it from outside: waiting on a condition, and the windows it shows on
// the test's X server (through xdotool).

#include <sys/types.h>

#include <chrono>
#include <cstdio>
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

}  // namespace tavuno::testing
