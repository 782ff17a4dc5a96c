#include "check/sandbox_probe.h"

namespace tavuno {
namespace {

constexpr char kInstallFix[] =
    "请老师或管理员安装 bubblewrap：\n"
    "    sudo apt install bubblewrap";

// Debian's older kernels and Ubuntu's AppArmor both can refuse a user
// namespace to a normal user; which of the two applies, bwrap cannot say.
constexpr char kNamespaceFix[] =
    "这台电脑不让普通用户建立用户命名空间（user namespace），bwrap 建不起沙盒。\n"
    "请老师或管理员打开这个设置：\n"
    "    sudo sysctl -w kernel.unprivileged_userns_clone=1\n"
    "在较新的 Ubuntu 上改的是：\n"
    "    sudo sysctl -w kernel.apparmor_restrict_unprivileged_userns=0\n"
    "想让重新开机后也有效，把同样的设置写进 /etc/sysctl.d/ 下的一个文件。";

}  // namespace

std::vector<std::string> SandboxProbeArgv(const SandboxSettings& settings) {
  SandboxSettings empty = settings;
  empty.program_file.clear();
  empty.display.reset();
  return SandboxArgv(empty, {"/usr/bin/true"});
}

std::optional<std::string> SandboxProblem(const SandboxProbeEnd& probe) {
  if (!probe.bwrap_found)
    return std::string("找不到 bwrap（bubblewrap 软件包），没有它就不能安全地运行程序。\n") +
           kInstallFix;
  if (probe.started && probe.exited && probe.exit_status == 0) return std::nullopt;
  std::string reason = kNamespaceFix;
  if (!probe.error_output.empty()) {
    const std::string_view said = probe.error_output;
    reason += "\n\nbwrap 说：" + std::string(said.substr(0, said.find('\n')));
  }
  return reason;
}

}  // namespace tavuno
