#include "check/run_filter.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "base/text_lines.h"

namespace tavuno {
namespace {

struct ContextRelease {
  void operator()(scmp_filter_ctx context) const { seccomp_release(context); }
};
using Context = std::unique_ptr<void, ContextRelease>;

// Calls no pupil's program needs, each a way around the run's limits or
// into another process.
constexpr std::array kRefused = {
    SCMP_SYS(memfd_create),
    SCMP_SYS(memfd_secret),
    SCMP_SYS(shmget),
    SCMP_SYS(unshare),
    SCMP_SYS(setns),
    SCMP_SYS(mount),
    SCMP_SYS(umount2),
    SCMP_SYS(pivot_root),
    SCMP_SYS(chroot),
    SCMP_SYS(fsopen),
    SCMP_SYS(fsconfig),
    SCMP_SYS(fsmount),
    SCMP_SYS(fspick),
    SCMP_SYS(move_mount),
    SCMP_SYS(open_tree),
    SCMP_SYS(mount_setattr),
    SCMP_SYS(ptrace),
    SCMP_SYS(process_vm_readv),
    SCMP_SYS(process_vm_writev),
    SCMP_SYS(pidfd_getfd),
    SCMP_SYS(pidfd_send_signal),
    SCMP_SYS(kcmp),
    SCMP_SYS(keyctl),
    SCMP_SYS(add_key),
    SCMP_SYS(request_key),
    SCMP_SYS(bpf),
    SCMP_SYS(perf_event_open),
    SCMP_SYS(userfaultfd),
    SCMP_SYS(io_uring_setup),
    SCMP_SYS(io_uring_enter),
    SCMP_SYS(io_uring_register),
    SCMP_SYS(open_by_handle_at),
    SCMP_SYS(name_to_handle_at),
};

constexpr std::array<scmp_datum_t, 7> kNamespaceFlags = {CLONE_NEWUSER,  CLONE_NEWNS,  CLONE_NEWNET,
                                                         CLONE_NEWPID,   CLONE_NEWIPC, CLONE_NEWUTS,
                                                         CLONE_NEWCGROUP};

bool Build(scmp_filter_ctx context, pid_t server_pid) {
  const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
  for (int call : kRefused) {
    if (call < 0) continue;  // Not on this architecture.
    if (seccomp_rule_add(context, refuse, call, 0) != 0) return false;
  }
  if (seccomp_rule_add(context, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) != 0) return false;
  for (scmp_datum_t flag : kNamespaceFlags) {
    if (seccomp_rule_add(context, refuse, SCMP_SYS(clone), 1,
                         SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag)) != 0)
      return false;
  }
  // The server, its group (it leads its session) and, through -1, every
  // process the run's account may signal. Compared as the kernel reads
  // them: 32-bit numbers.
  const auto server = static_cast<scmp_datum_t>(static_cast<uint32_t>(server_pid));
  const auto server_group = static_cast<scmp_datum_t>(static_cast<uint32_t>(-server_pid));
  const auto everyone = static_cast<scmp_datum_t>(static_cast<uint32_t>(-1));
  for (scmp_datum_t target : {server, server_group, everyone}) {
    if (seccomp_rule_add(context, refuse, SCMP_SYS(kill), 1,
                         SCMP_A0(SCMP_CMP_MASKED_EQ, 0xffffffff, target)) != 0)
      return false;
  }
  for (int call : {SCMP_SYS(tkill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo),
                   SCMP_SYS(rt_tgsigqueueinfo)}) {
    if (seccomp_rule_add(context, refuse, call, 1,
                         SCMP_A0(SCMP_CMP_MASKED_EQ, 0xffffffff, server)) != 0)
      return false;
  }
  return true;
}

}  // namespace

std::string RunFilterBpf(pid_t server_pid) {
  Context context(seccomp_init(SCMP_ACT_ALLOW));
  if (!context || !Build(context.get(), server_pid)) return {};
  // Both of Python's own ways of reaching the kernel: none of the refused
  // calls comes through a 32-bit one here.
  const int fd = memfd_create("run-filter", MFD_CLOEXEC);
  if (fd < 0) return {};
  std::string bpf;
  const bool read =
      seccomp_export_bpf(context.get(), fd) == 0 && lseek(fd, 0, SEEK_SET) == 0 && ReadAll(fd, bpf);
  close(fd);
  if (!read) return {};
  return bpf;
}

}  // namespace tavuno
