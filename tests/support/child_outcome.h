#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace tavuno::testing {

// Runs `body` in a forked child and gives the text it returned, or how the
// child ended otherwise: "killed by signal N", where SIGALRM means it still
// ran after `seconds`. Memory is capped, so a read without end fails fast
// instead of taking the machine's memory. Limits, identities and signal
// dispositions set in the child stay there.
inline std::string OutcomeInChild(const std::function<std::string()>& body, unsigned seconds = 10) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    ::alarm(seconds);
    const rlimit memory = {1u << 30, 1u << 30};
    ::setrlimit(RLIMIT_AS, &memory);
    std::string outcome;
    try {
      outcome = body();
    } catch (const std::exception& error) {
      outcome = std::string("threw: ") + error.what();
    }
    const ssize_t written = ::write(pipe_fds[1], outcome.data(), outcome.size());
    ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  if (child < 0) {
    ::close(pipe_fds[0]);
    return "no child";
  }
  std::string outcome;
  char chunk[4096];
  for (ssize_t got; (got = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;) {
    outcome.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return outcome;
}

}  // namespace tavuno::testing
