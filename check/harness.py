import builtins
# The os module itself costs a tenth of Python's start; its functions are
# all here, built in. A program of the pupil's imports os as usual.
import posix as os
import resource
import sys
import time

# One sandbox serves every run of one program: the interpreter starts and
# imports once, and each run is a fork of it with its own answers, its own
# fresh working folder and /tmp, its own output streams and limits. Starting
# a sandbox and Python for each run would cost more than most pupils'
# programs take to run.
#
# argv: the limits (CPU seconds, address space, file size, processes,
# scratch bytes and files), the wall-clock milliseconds of a run, the bytes
# kept of each run's output, error output and report, the program's path,
# the seed for random, the seccomp filter's path ("" for none), the number
# of runs, then for each run its number of answers and the answers.
(CPU_SECONDS, ADDRESS_SPACE, FILE_SIZE, PROCESSES, SCRATCH_BYTES, SCRATCH_FILES, WALL_MILLISECONDS,
 OUTPUT_KEPT, ERROR_KEPT, REPORT_KEPT) = (int(word) for word in sys.argv[1:11])
PROGRAM_PATH = sys.argv[11]
SEED = int(sys.argv[12])
FILTER_PATH = sys.argv[13]


def answer_lists(words):
    count, at, runs = int(words[0]), 1, []
    for _ in range(count):
        size = int(words[at])
        runs.append(words[at + 1:at + 1 + size])
        at += 1 + size
    return runs


RUNS = answer_lists(sys.argv[14:])
ANSWERS = []
# Where a run's report goes: a pipe to the server.
REPORT_FD = 3
# How a run that the harness ended tells it apart from a program that ended
# its process itself: with 0 or another status of its own choosing, a run
# has no report to be counted.
FINISHED = 90
FINISHED_WITH_ERROR = 91

# The program's folder holds nothing but the program; a module of its own
# name must never shadow the standard library. The harness's own place
# ("" for source, "/" when compiled) is no place to import from either.
if sys.path and sys.path[0] in ("", ".", "/"):
    del sys.path[0]


def is_folder(path):
    try:
        return (os.stat(path).st_mode & 0o170000) == 0o040000
    except OSError:
        return False


# Python starts without its site module, which costs a fifth of its start;
# what a pupil's program may use of it is put back here: the folders of
# Debian's packages and exit() and quit().
def stand_in_for_site():
    version = "python%d.%d" % sys.version_info[:2]
    for folder in ("/usr/local/lib/%s/dist-packages" % version, "/usr/lib/python3/dist-packages",
                   "/usr/lib/%s/dist-packages" % version):
        if is_folder(folder):
            sys.path.append(folder)

    class Quitter:
        def __init__(self, name):
            self.name = name

        def __repr__(self):
            return "Use %s() or Ctrl-D (i.e. EOF) to exit" % self.name

        def __call__(self, code=None):
            raise SystemExit(code)

    builtins.exit = Quitter("exit")
    builtins.quit = Quitter("quit")

    def help(*args, **kwargs):
        import pydoc

        return pydoc.help(*args, **kwargs)

    builtins.help = help


stand_in_for_site()

# "read_input": whether the run asked for an answer at all. A run that never
# did prints the same for every list of answers, so one run is enough.
report = {"answers_ran_out": False, "read_input": False}
tk_roots = []


def rgb(widget, colour):
    if not colour:
        return ""
    try:
        red, green, blue = widget.winfo_rgb(colour)
    except Exception:
        return str(colour)
    return "#%02x%02x%02x" % (red >> 8, green >> 8, blue >> 8)


def canvas_item(canvas, item):
    # -0.0 and 0.0 must read the same in both programs.
    recorded = {
        "kind": canvas.type(item),
        "coords": [round(value, 1) + 0.0 for value in canvas.coords(item)],
    }
    options = canvas.itemconfigure(item)
    for colour in ("fill", "outline"):
        if colour in options:
            recorded[colour] = rgb(canvas, canvas.itemcget(item, colour))
    if "width" in options:
        try:
            recorded["width"] = float(canvas.itemcget(item, "width"))
        except ValueError:
            recorded["width"] = 0.0
    if "text" in options:
        recorded["text"] = str(canvas.itemcget(item, "text"))
    return recorded


def widget_tree(widget):
    node = {"class": widget.winfo_class()}
    try:
        node["text"] = str(widget.cget("text"))
    except Exception:
        pass
    if node["class"] == "Canvas":
        node["items"] = [canvas_item(widget, item) for item in widget.find_all()]
    node["children"] = [widget_tree(child) for child in widget.winfo_children()]
    return node


def record_windows():
    if not tk_roots:
        return
    turtle = sys.modules.get("turtle")
    screen = getattr(getattr(turtle, "Turtle", None), "_screen", None)
    if screen is not None:
        try:
            # Drawing is instant: lines reach the canvas only here.
            screen.update()
        except Exception:
            pass
    windows = []
    for root in tk_roots:
        try:
            windows.append(widget_tree(root))
        except Exception:
            pass
    report["windows"] = windows


def to_json(value):
    # By hand: the json module would cost a program that prints one line
    # more than the program itself.
    if value is True:
        return "true"
    if value is False:
        return "false"
    if value is None:
        return "null"
    if isinstance(value, (int, float)):
        return repr(float(value)) if isinstance(value, float) else str(value)
    if isinstance(value, str):
        escaped = []
        for character in value:
            if character in '"\\':
                escaped.append("\\" + character)
            elif ord(character) < 0x20:
                escaped.append("\\u%04x" % ord(character))
            else:
                escaped.append(character)
        return '"' + "".join(escaped) + '"'
    if isinstance(value, dict):
        members = (to_json(str(key)) + ": " + to_json(item) for key, item in value.items())
        return "{" + ", ".join(members) + "}"
    return "[" + ", ".join(to_json(item) for item in value) + "]"


def finish():
    # Ends the process at once: the pupil's own handlers, Tk's clean-up and
    # any thread still running must not change what was recorded.
    try:
        record_windows()
    except Exception:
        pass
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except Exception:
            pass
    try:
        write_all(REPORT_FD, to_json(report).encode("utf-8", "surrogatepass"))
    except OSError:
        pass
    os._exit(FINISHED_WITH_ERROR if "error" in report else FINISHED)


def next_answer():
    report["read_input"] = True
    if not ANSWERS:
        # As if the pupil had closed the program while it waited.
        report["answers_ran_out"] = True
        finish()
    return ANSWERS.pop(0)


def answer_input(prompt=""):
    sys.stdout.write(str(prompt))
    answer = next_answer()
    # Echoed as a console shows what the pupil typed.
    sys.stdout.write(answer + "\n")
    return answer


class AnswerStream:
    """sys.stdin for programs that read it directly."""

    encoding = "utf-8"

    def readline(self, size=-1):
        answer = next_answer()
        sys.stdout.write(answer + "\n")
        return answer + "\n"

    def read(self, size=-1):
        report["read_input"] = True
        rest = "".join(answer + "\n" for answer in ANSWERS)
        ANSWERS.clear()
        return rest

    def readlines(self):
        return self.read().splitlines(True)

    def __iter__(self):
        report["read_input"] = True
        while ANSWERS:
            yield self.readline()

    def isatty(self):
        return False

    def fileno(self):
        raise OSError("stdin is not a file here")


def patch_random(random):
    original_seed = random.seed

    def seed(a=None, version=2):
        # Both programs must make the same choices.
        original_seed(SEED if a is None else a, version)

    original_seed(SEED)
    random.seed = seed


def patch_tkinter(tkinter):
    original_init = tkinter.Tk.__init__

    def tk_init(self, *args, **kwargs):
        original_init(self, *args, **kwargs)
        tk_roots.append(self)

    def wait_forever(*args, **kwargs):
        finish()

    tkinter.Tk.__init__ = tk_init
    tkinter.Misc.mainloop = wait_forever
    tkinter.mainloop = wait_forever


def patch_simpledialog(simpledialog):
    def ask(convert):
        def asker(*args, **kwargs):
            answer = next_answer()
            try:
                return convert(answer)
            except ValueError:
                return None

        return asker

    simpledialog.askstring = ask(str)
    simpledialog.askinteger = ask(int)
    simpledialog.askfloat = ask(float)


def patch_turtle(turtle):
    screen_class = turtle.TurtleScreen
    original_init = screen_class.__init__
    original_tracer = screen_class.tracer

    def screen_init(self, *args, **kwargs):
        original_init(self, *args, **kwargs)
        original_tracer(self, 0, 0)

    def tracer(self, n=None, delay=None):
        # Drawing stays instant whatever the program asks for.
        if n is None:
            return original_tracer(self)
        return None

    def wait_forever(*args, **kwargs):
        finish()

    screen_class.__init__ = screen_init
    screen_class.tracer = tracer
    screen_class.mainloop = wait_forever
    turtle._Screen.exitonclick = wait_forever


PATCHES = {
    "random": patch_random,
    "tkinter": patch_tkinter,
    "tkinter.simpledialog": patch_simpledialog,
    "turtle": patch_turtle,
}


# Python's own finder of modules on sys.path, already loaded: importing
# importlib.machinery for it would cost more.
PATH_FINDER = next(finder for finder in sys.meta_path if getattr(finder, "__name__", "") == "PathFinder")


# Plain classes: importlib.abc would cost more to import than the harness
# adds otherwise.
class PatchedLoader:
    def __init__(self, loader, patch):
        self.loader = loader
        self.patch = patch

    def create_module(self, spec):
        return self.loader.create_module(spec)

    def exec_module(self, module):
        self.loader.exec_module(module)
        self.patch(module)


class PatchingFinder:
    """Adjusts the modules above as the program imports them, so that a
    program that never draws never starts Tk."""

    def find_spec(self, name, path, target=None):
        patch = PATCHES.get(name)
        if patch is None:
            return None
        spec = PATH_FINDER.find_spec(name, path)
        if spec is not None and spec.loader is not None:
            spec.loader = PatchedLoader(spec.loader, patch)
        return spec


def pupil_line(error):
    if isinstance(error, SyntaxError) and error.filename == PROGRAM_PATH:
        return error.lineno or 0
    line = 0
    trace = error.__traceback__
    while trace is not None:
        if trace.tb_frame.f_code.co_filename == PROGRAM_PATH:
            line = trace.tb_lineno
        trace = trace.tb_next
    return line


def report_error(error):
    # Imported here: most programs end without an error.
    import traceback

    last_line = traceback.format_exception_only(type(error), error)[-1].strip()
    report["error"] = {
        "type": type(error).__name__,
        "message": last_line,
        "line": pupil_line(error),
    }
    # Python's own report for the pupil, without the frames of this file.
    trace = error.__traceback__
    while trace is not None and trace.tb_frame.f_code.co_filename != PROGRAM_PATH:
        trace = trace.tb_next
    sys.stdout.flush()
    traceback.print_exception(type(error), error, trace)


def compile_program(source):
    """The program's code, or the error reading it raised: compiled once,
    before the runs, for all of them."""
    try:
        # From the bytes, as python3 reads a file: a byte-order mark and a
        # coding line (GBK from an older editor) decide how they are read.
        return compile(source, PROGRAM_PATH, "exec"), None
    except BaseException as error:
        return None, error


def run_program(code, error):
    main = type(sys)("__main__")
    main.__file__ = PROGRAM_PATH
    main.__builtins__ = builtins
    sys.modules["__main__"] = main
    sys.argv = [PROGRAM_PATH.rpartition("/")[2]]
    try:
        if error is not None:
            raise error
        exec(code, main.__dict__)
    except SystemExit as ending:
        if ending.code not in (None, 0) and not isinstance(ending.code, int):
            print(ending.code, file=sys.stderr)
    except BaseException as error:
        report_error(error)


def no_wait(seconds):
    # Waiting changes nothing a check compares; a program that counts down
    # must not run into the time limit.
    if seconds < 0:
        raise ValueError("sleep length must be non-negative")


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


def isolate(kernel, folder):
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
        options = "size=%d,nr_inodes=%d,mode=%s" % (SCRATCH_BYTES, SCRATCH_FILES, mode)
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


def run(index, kernel, source, program, answers, output_fd, error_fd, report_fd):
    """One run, in a process of its own: never returns."""
    try:
        os.setpgid(0, 0)
        # The hard limit, a second later, kills a program that ignores
        # SIGXCPU.
        resource.setrlimit(resource.RLIMIT_CPU, (CPU_SECONDS, CPU_SECONDS + 1))
        folder = PROGRAM_PATH.rpartition("/")[0]
        try:
            isolate(kernel, folder)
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
            own_copy = folder + "/" + PROGRAM_PATH.rpartition("/")[2]
            with open(own_copy, "wb") as program_file:
                program_file.write(source)
            os.chmod(own_copy, 0o444)
        # Only now: a namespace of the run's own takes its cap from the
        # process that makes it, and must still be counted within the
        # server's larger one. In its own namespace the run counts alone;
        # otherwise with the server and the other runs there.
        resource.setrlimit(resource.RLIMIT_NPROC, (PROCESSES, PROCESSES))
        # Out of the way of the numbers they move to.
        moved = [os.dup2(fd, 100 + place) for place, fd in enumerate((output_fd, error_fd, report_fd))]
        os.dup2(os.open("/dev/null", os.O_RDONLY), 0)
        for target, fd in zip((1, 2, REPORT_FD), moved):
            # What the pupil's program starts gets the output streams only.
            os.dup2(fd, target, target != REPORT_FD)
        os.closerange(REPORT_FD + 1, 1 << 16)
        kernel.install_filter()
    except BaseException as error:
        try:
            os.write(2, ("run not set apart: %s\n" % error).encode())
        finally:
            os._exit(NOT_ISOLATED)
    ANSWERS[:] = answers
    run_program(*program)
    finish()


class RunWatch:
    """The server's view of one run: its process and what it sends."""

    def __init__(self, index, pid, fds):
        self.index = index
        self.pid = pid
        self.pidfd = os.pidfd_open(pid)
        self.deadline = time.monotonic() + WALL_MILLISECONDS / 1000
        self.timed_out = False
        self.streams = {fd: bytearray() for fd in fds}
        self.limits = dict(zip(fds, (OUTPUT_KEPT, ERROR_KEPT, REPORT_KEPT)))
        self.cut = dict.fromkeys(fds, False)
        self.order = fds

    def take(self, fd, data):
        kept = self.streams[fd]
        room = self.limits[fd] - len(kept)
        if len(data) > room:
            self.cut[fd] = True
            data = data[:max(room, 0)]
        kept += data


def write_all(fd, data):
    data = memoryview(data)
    while data:
        data = data[os.write(fd, data):]


def send(watch, status):
    # A line a run, then its bytes: read by the check outside.
    output, error, report = (bytes(watch.streams[fd]) for fd in watch.order)
    if os.WIFSIGNALED(status):
        how, code = "signal", os.WTERMSIG(status)
    else:
        how, code = "exit", os.WEXITSTATUS(status)
        if code == NOT_ISOLATED and not report:
            how = "unstarted"
    header = "%d %s %d %d %d %d %d %d %d\n" % (
        watch.index, how, code, watch.timed_out, watch.cut[watch.order[0]],
        watch.cut[watch.order[2]], len(output), len(error), len(report))
    write_all(1, header.encode() + output + error + report)


SIGKILL = 9


def serve():
    import select

    with open(PROGRAM_PATH, "rb") as program_file:
        source = program_file.read()
    filter_bytes = b""
    if FILTER_PATH:
        with open(FILTER_PATH, "rb") as filter_file:
            filter_bytes = filter_file.read()
    kernel = Kernel(filter_bytes)
    kernel.keep_others_out()
    # Set first, before anything of the pupil's runs, and inside the
    # sandbox's own user namespace: a process cap set before it would also
    # count every process of the pupil's desktop. Every run is a fork of
    # this process and keeps these. The CPU limit each run sets for itself:
    # draining runs that print without end may cost this process more.
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE, FILE_SIZE))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    all_processes = PROCESSES * (len(RUNS) + 1)
    resource.setrlimit(resource.RLIMIT_NPROC, (all_processes, all_processes))

    # What every run needs is made once, here, and inherited by each fork.
    program = compile_program(source)
    time.sleep = no_wait
    sys.meta_path.insert(0, PatchingFinder())
    if "random" in sys.modules:
        patch_random(sys.modules["random"])
    builtins.input = answer_input
    sys.stdin = AnswerStream()

    watches = []
    poller = select.poll()
    owner = {}
    for index, answers in enumerate(RUNS):
        pipes = [os.pipe() for _ in range(3)]
        pid = os.fork()
        if pid == 0:
            for watch in watches:
                for fd in watch.order:
                    os.close(fd)
            for reader, _ in pipes:
                os.close(reader)
            run(index, kernel, source, program, answers, *(writer for _, writer in pipes))
        try:
            os.setpgid(pid, pid)
        except OSError:
            pass
        readers = []
        for reader, writer in pipes:
            os.close(writer)
            os.set_blocking(reader, False)
            readers.append(reader)
        watch = RunWatch(index, pid, readers)
        watches.append(watch)
        for fd in readers + [watch.pidfd]:
            poller.register(fd, select.POLLIN)
            owner[fd] = watch

    def read_from(watch, fd):
        # True when something was read; at the end of the stream it is
        # closed.
        try:
            data = os.read(fd, 65536)
        except BlockingIOError:
            return False
        if not data:
            poller.unregister(fd)
            os.close(fd)
            del owner[fd]
            return False
        watch.take(fd, data)
        return True

    def end(watch):
        _, status = os.waitpid(watch.pid, 0)
        # Whatever it left running goes with it.
        try:
            os.killpg(watch.pid, SIGKILL)
        except OSError:
            pass
        for fd in watch.order:
            # What the run wrote before it ended is in the pipe; a process
            # that left its group may still hold it open, and write on.
            for _ in range(64):
                if fd not in owner or not read_from(watch, fd):
                    break
            if fd in owner:
                poller.unregister(fd)
                os.close(fd)
                del owner[fd]
        poller.unregister(watch.pidfd)
        os.close(watch.pidfd)
        del owner[watch.pidfd]
        running.remove(watch)
        send(watch, status)

    running = list(watches)
    while running:
        now = time.monotonic()
        for watch in running:
            if not watch.timed_out and now >= watch.deadline:
                watch.timed_out = True
                try:
                    os.killpg(watch.pid, SIGKILL)
                except OSError:
                    pass
        waiting = [watch.deadline - now for watch in running if not watch.timed_out]
        timeout = max(0, int(min(waiting) * 1000) + 1) if waiting else None
        for fd, _ in poller.poll(timeout):
            watch = owner.get(fd)
            if watch is None:
                continue
            if fd == watch.pidfd:
                end(watch)
            else:
                read_from(watch, fd)
    os._exit(0)


serve()
