#include "check/sandbox_command.h"

#include <unistd.h>

#include <array>
#include <string_view>

#include "check/harness_program.h"
#include "process/run_command.h"

namespace tavuno {
namespace {

constexpr std::string_view kSandboxPath = "/usr/bin:/bin";
constexpr std::string_view kLocale = "C.UTF-8";

void Add(std::vector<std::string>& argv, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) argv.emplace_back(word);
}

}  // namespace

SandboxTools FindSandboxTools() {
  return {FindProgram("env"), FindProgram("bwrap"), FindProgram("setpriv")};
}

std::vector<RootLink> HostRootLinks() {
  std::vector<RootLink> links;
  for (const char* path : {"/bin", "/lib", "/lib64"}) {
    std::array<char, 4096> target{};
    const ssize_t length = readlink(path, target.data(), target.size() - 1);
    if (length > 0) {
      links.push_back({path, std::string(target.data(), static_cast<std::size_t>(length))});
    } else if (access(path, F_OK) == 0) {
      links.push_back({path, {}});
    }
  }
  return links;
}

std::vector<std::string> SandboxArgv(const SandboxSettings& settings,
                                     const std::vector<std::string>& inside) {
  // bwrap clears the sandbox's environment, but its own process inside (the
  // sandbox's process 1) keeps what it was started with, readable there.
  std::vector<std::string> argv = {settings.tools.env, "-i"};
  if (settings.drop_to_unprivileged_user) {
    const std::string id = std::to_string(kUnprivilegedUid);
    Add(argv, {settings.tools.setpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  }
  Add(argv, {settings.tools.bwrap, "--unshare-all", "--unshare-user", "--die-with-parent",
             "--new-session", "--ro-bind", "/usr", "/usr"});
  for (const RootLink& link : settings.root_links) {
    if (link.symlink_target.empty()) {
      Add(argv, {"--ro-bind", link.path, link.path});
    } else {
      Add(argv, {"--symlink", link.symlink_target, link.path});
    }
  }
  // Tk finds its fonts through fontconfig; its cache spares a scan of every
  // font at each start.
  Add(argv, {"--ro-bind-try", "/etc/fonts", "/etc/fonts", "--ro-bind-try", "/var/cache/fontconfig",
             "/var/cache/fontconfig"});
  const std::string scratch = std::to_string(kScratchBytes);
  Add(argv, {"--size", scratch, "--tmpfs", "/tmp", "--proc", "/proc", "--dev", "/dev"});
  if (settings.display) {
    // Only the check's own server: the pupil's display stays out of reach
    // (its abstract socket is in the network namespace left behind).
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(*settings.display);
    Add(argv, {"--ro-bind", socket, socket});
  }
  Add(argv, {"--size", scratch, "--tmpfs", kSandboxFolder});
  if (!settings.program_file.empty())
    Add(argv, {"--ro-bind", settings.program_file, kSandboxProgram});
  // bwrap's own root would otherwise take files without limit.
  Add(argv, {"--remount-ro", "/", "--chdir", kSandboxFolder});
  Add(argv, {"--clearenv", "--setenv", "PATH", kSandboxPath, "--setenv", "LANG", kLocale,
             "--setenv", "LC_ALL", kLocale, "--setenv", "HOME", kSandboxFolder, "--setenv",
             "PYTHONHASHSEED", "0", "--setenv", "PYTHONIOENCODING", "utf-8"});
  if (settings.display) Add(argv, {"--setenv", "DISPLAY", ":" + std::to_string(*settings.display)});
  argv.emplace_back("--");
  argv.insert(argv.end(), inside.begin(), inside.end());
  return argv;
}

std::vector<std::string> HarnessCommand(const std::vector<Answers>& runs,
                                        std::chrono::milliseconds wall_limit,
                                        const std::string& program_path) {
  std::vector<std::string> command = {"/usr/bin/python3",
                                      "-s",
                                      "-c",
                                      std::string(HarnessProgram()),
                                      std::to_string(kCpuSeconds),
                                      std::to_string(kAddressSpaceBytes),
                                      std::to_string(kFileSizeBytes),
                                      std::to_string(kProcessCap),
                                      std::to_string(kScratchBytes),
                                      std::to_string(wall_limit.count()),
                                      std::to_string(kRunOutputKept),
                                      std::to_string(kRunErrorKept),
                                      std::to_string(kRunReportKept),
                                      program_path,
                                      std::to_string(kCheckSeed),
                                      std::to_string(runs.size())};
  for (const Answers& answers : runs) {
    command.push_back(std::to_string(answers.size()));
    command.insert(command.end(), answers.begin(), answers.end());
  }
  return command;
}

}  // namespace tavuno
