# Sets each run apart from the others and from the server: a user and
# mount namespace of its own with fresh scratch folders, no capabilities,
# its own limits and streams, and the seccomp filter.
import posix as os
import resource
import sys

# What a run ends with when it could not be set apart from the others.
NOT_ISOLATED = 125

CLONE_NEWNS = 0x00020000
CLONE_NEWUSER = 0x10000000
MS_NOSUID = 2
MS_NODEV = 4
MS_BIND = 4096
MS_REC = 16384
CAPABILITY_VERSION_3 = 0x20080522
PR_SET_DUMPABLE = 4
PR_SET_SECCOMP = 22
PR_SET_NO_NEW_PRIVS = 38
SECCOMP_MODE_FILTER = 2
# Folders of memory a run may fill; /dev itself the sandbox keeps read-only.
SCRATCH_FOLDERS = (("/tmp", "1777"), ("/dev/shm", "1777"))


def is_folder(path):
    try:
        return (os.stat(path).st_mode & 0o170000) == 0o040000
    except OSError:
        return False


def write_small_file(path, text):
    with open(path, "w") as small_file:
        small_file.write(text)


def make_folders(path):
    made = ""
    for part in path.strip("/").split("/"):
        made += "/" + part
        if not is_folder(made):
            os.mkdir(made)


class NamespaceRefused(OSError):
    pass


def words(bits, *values):
    return b"".join(value.to_bytes(bits // 8, sys.byteorder) for value in values)


def isolate(kernel, folder, scratch_bytes, scratch_files):
    """Gives the run a user and mount namespace of its own, with empty
    folders in memory for its work, its /tmp and its /dev/shm, each bounded
    in bytes and in files (the sandbox's own have no bound on files), so
    that runs going on side by side never see each other's files; then
    gives up the rights that made them. NamespaceRefused, with nothing
    changed, where the system allows the sandbox no namespace of its
    own."""
    uid, gid = os.getuid(), os.getgid()
    if kernel.unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0:
        raise NamespaceRefused(kernel.errno(), "unshare")
    # The maps belong to the process only while it may be dumped.
    kernel.check(kernel.prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), "prctl")
    write_small_file("/proc/self/setgroups", "deny")
    write_small_file("/proc/self/uid_map", "%d %d 1" % (uid, uid))
    write_small_file("/proc/self/gid_map", "%d %d 1" % (gid, gid))
    kernel.check(kernel.prctl(PR_SET_DUMPABLE, 0, 0, 0, 0), "prctl")

    def fresh_folder(target, mode):
        options = "size=%d,nr_inodes=%d,mode=%s" % (scratch_bytes, scratch_files, mode)
        kernel.check(kernel.mount(b"tmpfs", target.encode(), b"tmpfs", MS_NOSUID | MS_NODEV,
                                  options.encode()), "mount")

    # The check's X server is reached through its socket under /tmp.
    x_sockets = "/tmp/.X11-unix"
    kept = os.open(x_sockets, os.O_PATH) if is_folder(x_sockets) else None
    for target, mode in SCRATCH_FOLDERS:
        if is_folder(target):
            fresh_folder(target, mode)
    if kept is not None:
        os.mkdir(x_sockets)
        kernel.check(kernel.mount(("/proc/self/fd/%d" % kept).encode(), x_sockets.encode(), None,
                                  MS_BIND | MS_REC, None), "mount")
        os.close(kept)
    make_folders(folder)
    fresh_folder(folder, "0755")
    header = words(32, CAPABILITY_VERSION_3, 0)
    no_capabilities = bytes(24)
    kernel.check(kernel.capset(header, no_capabilities), "capset")


class Kernel:
    """The calls Python has no function for, straight from the C library,
    and the seccomp filter each run installs. Through _ctypes, the part of
    ctypes written in C: the ctypes package itself would add a sixth to
    the start of a program that prints one line. Numbers go as C ints,
    bytes as pointers to them, None as NULL."""

    def __init__(self, filter_bytes):
        import _ctypes

        class Int(_ctypes._SimpleCData):
            _type_ = "i"

        class Char(_ctypes._SimpleCData):
            _type_ = "c"

        class Function(_ctypes.CFuncPtr):
            _flags_ = _ctypes.FUNCFLAG_CDECL | _ctypes.FUNCFLAG_USE_ERRNO
            _restype_ = Int

        class Library:
            _handle = _ctypes.dlopen(None, 0x102)  # RTLD_GLOBAL | RTLD_NOW

        for name in ("unshare", "prctl", "mount", "capset"):
            setattr(self, name, Function((name, Library)))
        self.errno = _ctypes.get_errno
        self.filter_program = None
        if filter_bytes:

            class Instructions(_ctypes.Array):
                _type_ = Char
                _length_ = len(filter_bytes)

            # Kept as long as the process: the kernel reads the
            # instructions, eight bytes each, from their address.
            self.filter_instructions = Instructions.from_buffer_copy(filter_bytes)
            address = _ctypes.addressof(self.filter_instructions)
            # struct sock_fprog: the count, padded to the pointer's place.
            pointer = 8 if sys.maxsize > 1 << 32 else 4
            self.filter_program = ((len(filter_bytes) // 8).to_bytes(2, sys.byteorder) +
                                   bytes(pointer - 2) + address.to_bytes(pointer, sys.byteorder))

    def check(self, result, what):
        if result != 0:
            raise OSError(self.errno(), what)

    def keep_others_out(self):
        # Neither another run nor the pupil's program may read or write
        # this process's memory or take its open files through /proc.
        self.check(self.prctl(PR_SET_DUMPABLE, 0, 0, 0, 0), "prctl")

    def install_filter(self):
        if self.filter_program is None:
            return
        self.check(self.prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), "prctl")
        self.check(self.prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, self.filter_program, 0, 0),
                   "seccomp")


def set_apart(index, kernel, limits, source, program_path, streams, report_fd):
    """Makes the forked process of run `index` one of its own: `limits` are
    (CPU seconds, processes, scratch bytes, scratch files); `streams` the
    pipes for its output, error output and report, which become 1, 2 and
    `report_fd`. Ends the process with NOT_ISOLATED where it cannot."""
    cpu_seconds, processes, scratch_bytes, scratch_files = limits
    try:
        os.setpgid(0, 0)
        # The hard limit, a second later, kills a program that ignores
        # SIGXCPU.
        resource.setrlimit(resource.RLIMIT_CPU, (cpu_seconds, cpu_seconds + 1))
        folder = program_path.rpartition("/")[0]
        try:
            isolate(kernel, folder, scratch_bytes, scratch_files)
            own_folder = True
        except NamespaceRefused:
            # Some systems (Ubuntu's AppArmor rules for bwrap) refuse it:
            # the first run keeps the sandbox's folders, every other run
            # gets one of its own under the shared /tmp.
            own_folder = index > 0
            if own_folder:
                folder = "/tmp/run-%d" % index
                os.mkdir(folder, 0o755)
        os.chdir(folder)
        if own_folder:
            own_copy = folder + "/" + program_path.rpartition("/")[2]
            with open(own_copy, "wb") as program_file:
                program_file.write(source)
            os.chmod(own_copy, 0o444)
        # Only now: a namespace of the run's own takes its cap from the
        # process that makes it, and must still be counted within the
        # server's larger one. In its own namespace the run counts alone;
        # otherwise with the server and the other runs there.
        resource.setrlimit(resource.RLIMIT_NPROC, (processes, processes))
        # Out of the way of the numbers they move to.
        moved = [os.dup2(fd, 100 + place) for place, fd in enumerate(streams)]
        os.dup2(os.open("/dev/null", os.O_RDONLY), 0)
        for target, fd in zip((1, 2, report_fd), moved):
            # What the pupil's program starts gets the output streams only.
            os.dup2(fd, target, target != report_fd)
        os.closerange(report_fd + 1, 1 << 16)
        kernel.install_filter()
    except BaseException as error:
        try:
            os.write(2, ("run not set apart: %s\n" % error).encode())
        finally:
            os._exit(NOT_ISOLATED)
