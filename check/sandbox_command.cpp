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
// The interpreter inside the sandbox, and the one that compiles for it.
constexpr char kSandboxPython[] = "/usr/bin/python3";

void Add(std::vector<std::string>& argv, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) argv.emplace_back(word);
}

// bwrap's new namespaces, with /usr and the root links read-only.
std::vector<std::string> SandboxBase(const SandboxSettings& settings) {
  std::vector<std::string> argv;
  Add(argv, {settings.tools.bwrap, "--unshare-all", "--unshare-user", "--die-with-parent",
             "--new-session", "--ro-bind", "/usr", "/usr"});
  for (const RootLink& link : settings.root_links) {
    if (link.symlink_target.empty()) {
      Add(argv, {"--ro-bind", link.path, link.path});
    } else {
      Add(argv, {"--symlink", link.symlink_target, link.path});
    }
  }
  return argv;
}

}  // namespace

SandboxTools FindSandboxTools() { return {FindProgram("bwrap")}; }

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
  std::vector<std::string> argv = SandboxBase(settings);
  // Tk finds its fonts through fontconfig; its cache spares a scan of every
  // font at each start.
  Add(argv, {"--ro-bind-try", "/etc/fonts", "/etc/fonts", "--ro-bind-try", "/var/cache/fontconfig",
             "/var/cache/fontconfig"});
  const std::string scratch = std::to_string(kScratchBytes);
  // Nothing may be written to /dev but its shared memory, which each run
  // gets afresh and bounded in files as well.
  Add(argv, {"--size", scratch, "--tmpfs", "/tmp", "--proc", "/proc", "--dev", "/dev", "--size",
             scratch, "--tmpfs", "/dev/shm", "--remount-ro", "/dev"});
  if (settings.display) {
    // Only the program's own server: the pupil's display stays out of reach
    // (its abstract socket is in the network namespace left behind).
    Add(argv, {"--ro-bind", settings.display->socket, kSandboxXSocket, "--ro-bind",
               settings.display->xauthority, kSandboxXauthority});
  }
  Add(argv, {"--size", scratch, "--tmpfs", kSandboxFolder});
  if (!settings.program_file.empty())
    Add(argv, {"--ro-bind", settings.program_file, kSandboxProgram});
  if (!settings.harness_folder.empty())
    Add(argv, {"--ro-bind", settings.harness_folder, kSandboxHarnessFolder});
  if (!settings.filter_file.empty()) Add(argv, {"--ro-bind", settings.filter_file, kSandboxFilter});
  // bwrap's own root would otherwise take files without limit.
  Add(argv, {"--remount-ro", "/", "--chdir", kSandboxFolder});
  Add(argv, {"--clearenv", "--setenv", "PATH", kSandboxPath, "--setenv", "LANG", kLocale,
             "--setenv", "LC_ALL", kLocale, "--setenv", "HOME", kSandboxFolder, "--setenv",
             "PYTHONHASHSEED", "0", "--setenv", "PYTHONIOENCODING", "utf-8"});
  if (settings.display)
    Add(argv, {"--setenv", "DISPLAY", ":0", "--setenv", "XAUTHORITY", kSandboxXauthority});
  argv.emplace_back("--");
  argv.insert(argv.end(), inside.begin(), inside.end());
  return argv;
}

std::vector<std::string> XServerArgv(const SandboxSettings& settings,
                                     const std::string& socket_folder,
                                     const std::string& xauthority) {
  std::vector<std::string> argv = SandboxBase(settings);
  // Its own /tmp holds its lock file; only the socket's folder is the
  // host's, for the program's sandbox to bind the socket from.
  Add(argv, {"--tmpfs", "/tmp", "--bind", socket_folder, "/tmp/.X11-unix", "--ro-bind", xauthority,
             kSandboxXauthority, "--proc", "/proc", "--dev", "/dev", "--remount-ro", "/",
             "--clearenv", "--setenv", "PATH", kSandboxPath, "--", "/usr/bin/Xvfb", ":0", "-auth",
             kSandboxXauthority, "-nolisten", "tcp",
             // Tk draws without GLX, which would cost the server three
             // quarters of its start and of its memory.
             "-extension", "GLX",
             // The program's runs share the server, and a reset between
             // them would only cost time.
             "-noreset", "-screen", "0", "1024x768x24"});
  return argv;
}

std::optional<unsigned> SandboxUser(const SandboxSettings& settings) {
  if (!settings.drop_to_unprivileged_user) return std::nullopt;
  return kUnprivilegedUid;
}

std::vector<std::string> HarnessCommand(const std::vector<Answers>& runs,
                                        std::chrono::milliseconds wall_limit,
                                        const std::string& program_path,
                                        const std::string& harness_server,
                                        const std::string& filter_path) {
  // Without the site module, which the harness stands in for: it would
  // cost a fifth of Python's start.
  std::vector<std::string> command = {kSandboxPython, "-S", harness_server};
  command.insert(command.end(),
                 {std::to_string(kCpuSeconds), std::to_string(kAddressSpaceBytes),
                  std::to_string(kFileSizeBytes), std::to_string(kProcessCap),
                  std::to_string(kScratchBytes), std::to_string(kScratchFiles),
                  std::to_string(wall_limit.count()), std::to_string(kRunOutputKept),
                  std::to_string(kRunErrorKept), std::to_string(kRunReportKept), program_path,
                  std::to_string(kCheckSeed), filter_path, std::to_string(runs.size())});
  for (const Answers& answers : runs) {
    command.push_back(std::to_string(answers.size()));
    command.insert(command.end(), answers.begin(), answers.end());
  }
  return command;
}

std::vector<std::string> CompileHarnessCommand(const std::string& source,
                                               const std::string& compiled) {
  // Each named as it is inside the sandbox, for its own frames.
  std::vector<std::string> command = {
      kSandboxPython,
      "-I",
      "-S",
      "-c",
      "import py_compile, sys\n"
      "source, compiled, inside = sys.argv[1:4]\n"
      "for name in sys.argv[4:]:\n"
      "    py_compile.compile(source + '/' + name, cfile=compiled + '/' + name + 'c',\n"
      "                       dfile=inside + '/' + name, doraise=True)\n",
      source,
      compiled,
      kSandboxHarnessFolder};
  for (const HarnessFile& file : HarnessFiles()) command.emplace_back(file.name);
  return command;
}

std::size_t HarnessOutputLimit(std::size_t runs) {
  // A JSON string takes up to six bytes for a byte of output ("\u0001");
  // the server sends the program's report only while it takes at most
  // three bytes for one.
  constexpr std::size_t kEscaped = 6;
  constexpr std::size_t kReportEscaped = 3;
  // The names and numbers of each run's record.
  constexpr std::size_t kMembers = 256;
  return runs *
         (kEscaped * (kRunOutputKept + kRunErrorKept) + kReportEscaped * kRunReportKept + kMembers);
}

}  // namespace tavuno
