#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/run_outcome.h"
#include "check/sandbox_command.h"
#include "check/test_inputs.h"
#include "check/x_server.h"

namespace tavuno::testing {

// Runs argv in a process group of its own and waits, keeping at most
// `output_limit` bytes of standard output (the rest is read and dropped);
// the group is killed when `wall_limit` has passed. With `user`, as that
// account; with `empty_environment`, inheriting no variable. What the
// window's child-process layer does for a check, in the simplest form a
// test needs.
ProgramEnd RunBounded(const std::vector<std::string>& argv, std::chrono::milliseconds wall_limit,
                      std::size_t output_limit = 1 << 20,
                      std::optional<unsigned> user = std::nullopt, bool empty_environment = false);

// The harness's files on this host, as source, written once for all of a
// test program's runs.
const std::string& HostHarness();

// The settings for sandboxes on this host, as the program makes them, with
// the harness as source.
SandboxSettings HostSandboxSettings();

// Runs `program` through the harness in a sandbox with these answers, on
// the given X server (its files), and reads the result as a check does.
RunOutcome RunInSandbox(const std::string& program, const Answers& answers = {},
                        std::optional<XServerFiles> display = std::nullopt,
                        std::chrono::milliseconds wall_limit = std::chrono::seconds(10));

// The same, once for each list of answers, side by side in one sandbox;
// `bwrap_options` go to bwrap before the program's own.
std::vector<RunOutcome> RunAllInSandbox(
    const std::string& program, const std::vector<Answers>& runs,
    std::optional<XServerFiles> display = std::nullopt,
    std::chrono::milliseconds wall_limit = std::chrono::seconds(10),
    const std::vector<std::string>& bwrap_options = {});

// Runs a harness command (in a sandbox or not) for `runs` runs and reads
// each run's outcome as a check does.
std::vector<RunOutcome> RunEach(const std::vector<std::string>& argv, std::size_t runs,
                                std::chrono::milliseconds wall_limit = std::chrono::seconds(10));

// A check's X server as the program starts one, ready for clients (waiting
// on the main loop); none when it cannot start.
std::unique_ptr<XServer> ReadyXServer();

// An Xvfb on the host, as the pupil's own display would be.
class PrivateXServer {
 public:
  PrivateXServer();
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  // The display number, none when the server did not start.
  std::optional<int> Display() const { return display_; }

 private:
  int pid_ = -1;
  std::optional<int> display_;
};

}  // namespace tavuno::testing
