#pragma once

#include <sys/types.h>

#include <string>

namespace tavuno {

// The process number the harness's server has inside the sandbox: bwrap's
// own first process is 1, the command it starts 2.
inline constexpr pid_t kSandboxServerPid = 2;

// The seccomp filter, as BPF for this machine, that the harness installs in
// each run after its own set-up, before the pupil's code: memory outside
// the run's limits (memfd_create, SysV shared memory), namespaces and
// mounts of the program's own, reaching into other processes (ptrace,
// process_vm_*, signals to the server at `server_pid` or to every process)
// and the kernel's other ways around them each fail with EPERM, so that a
// program sees a Python error; clone3 fails with ENOSYS, for the C library
// to fall back to clone, whose namespace flags are refused. Empty when
// libseccomp could not make it.
std::string RunFilterBpf(pid_t server_pid = kSandboxServerPid);

}  // namespace tavuno
