# The harness's server, the first process in the sandbox: it serves every
# run of one program. The interpreter starts and imports once, and each run
# is a fork of it with its own answers, its own fresh working folder and
# /tmp, its own output streams and limits. Starting a sandbox and Python
# for each run would cost more than most pupils' programs take to run.
#
# What each run printed and reported reaches the check only through this
# process, which the pupil's program cannot reach: one JSON object a line,
# each made here.
#
# argv: the limits (CPU seconds, address space, file size, processes,
# scratch bytes and files), the wall-clock milliseconds of a run, the bytes
# kept of each run's output, error output and report, the program's path,
# the seed for random, the seccomp filter's path ("" for none), the number
# of runs, then for each run its number of answers and the answers.

# The os module itself costs a tenth of Python's start; its functions are
# all here, built in. A program of the pupil's imports os as usual.
import posix as os
import resource
import sys
import time

import harness_isolation
import harness_json
import harness_run

# Where the harness's files are: last on a run's path, so that none of them
# ever shadows a module of the pupil's program.
HARNESS_FOLDER = sys.path[0]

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
SIGKILL = 9
FLAGS = {False: b"false", True: b"true"}
# A report of the harness's own: quotes and backslashes escaped, at most
# twice its bytes; a lone surrogate in its text, three times.
REPORT_ESCAPED_KEPT = 3 * REPORT_KEPT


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


def send(watch, status):
    """The run's record, on a line of its own: its program's report, too,
    goes as a string, so that nothing the program wrote can end the record
    early or add to it."""
    output_fd, _, report_fd = watch.order
    output, error, report = (bytes(watch.streams[fd]) for fd in watch.order)
    if os.WIFSIGNALED(status):
        how, code = "signal", os.WTERMSIG(status)
    else:
        how, code = "exit", os.WEXITSTATUS(status)
        if code == harness_isolation.NOT_ISOLATED and not report:
            how = "unstarted"
    report_cut = watch.cut[report_fd]
    report_member = b""
    if report and not report_cut:
        report_member = b',"report":' + harness_json.bytes_to_json(report)
        # Escaped, a report of the program's own may grow by more than the
        # check keeps: kept whole, it would cut short the records after it.
        if len(report_member) > REPORT_ESCAPED_KEPT:
            report_cut, report_member = True, b""
    line = b'{"index":%d,"end":"%s","code":%d,"timed_out":%s,"output":%s,"output_cut":%s,' \
           b'"error_output":%s,"report_cut":%s%s}\n' % (
               watch.index, how.encode(), code, FLAGS[watch.timed_out],
               harness_json.bytes_to_json(output), FLAGS[watch.cut[output_fd]],
               harness_json.bytes_to_json(error), FLAGS[report_cut], report_member)
    harness_run.write_all(1, line)


def start_run(index, kernel, source, program, answers, others):
    """Forks the process of one run; returns its pid and the server's ends
    of its output, error output and report pipes."""
    pipes = [os.pipe() for _ in range(3)]
    pid = os.fork()
    if pid == 0:
        sys.path.remove(HARNESS_FOLDER)
        sys.path.append(HARNESS_FOLDER)
        for fd in others:
            os.close(fd)
        for reader, _ in pipes:
            os.close(reader)
        harness_isolation.set_apart(index, kernel,
                                    (CPU_SECONDS, PROCESSES, SCRATCH_BYTES, SCRATCH_FILES),
                                    source, PROGRAM_PATH, [writer for _, writer in pipes],
                                    harness_run.REPORT_FD)
        harness_run.run(program, answers)
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass
    readers = []
    for reader, writer in pipes:
        os.close(writer)
        os.set_blocking(reader, False)
        readers.append(reader)
    return pid, readers


def serve():
    import select

    with open(PROGRAM_PATH, "rb") as program_file:
        source = program_file.read()
    filter_bytes = b""
    if FILTER_PATH:
        with open(FILTER_PATH, "rb") as filter_file:
            filter_bytes = filter_file.read()
    kernel = harness_isolation.Kernel(filter_bytes)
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
    harness_run.prepare(PROGRAM_PATH, SEED)
    program = harness_run.compile_program(source)

    watches = []
    poller = select.poll()
    owner = {}
    for index, answers in enumerate(RUNS):
        others = [fd for watch in watches for fd in watch.order]
        pid, readers = start_run(index, kernel, source, program, answers, others)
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
