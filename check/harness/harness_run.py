# One run of the pupil's program, in the process the server forked for it:
# Python as the pupil's own python3 would give it, answers for input() and
# the input dialogs, instant drawing, and, when the program ends or waits
# for the pupil, a report of its error and its windows for the server.
import builtins
import posix as os
import sys

import harness_json

# Where a run's report goes: a pipe to the server.
REPORT_FD = 3
# How a run that the harness ended tells it apart from a program that ended
# its process itself: with 0 or another status of its own choosing, a run
# has no report to be counted.
FINISHED = 90
FINISHED_WITH_ERROR = 91

# Set by prepare().
PROGRAM_PATH = ""
SEED = 0

ANSWERS = []
# "read_input": whether the run asked for an answer at all. A run that never
# did prints the same for every list of answers, so one run is enough.
report = {"answers_ran_out": False, "read_input": False}
tk_roots = []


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


def write_all(fd, data):
    data = memoryview(data)
    while data:
        data = data[os.write(fd, data):]


def finish():
    # Ends the process at once: the pupil's own handlers, Tk's clean-up and
    # any thread still running must not change what was recorded.
    if tk_roots:
        try:
            # Only now: a program that never draws never loads it.
            import harness_drawing

            report["windows"] = harness_drawing.record_windows(tk_roots)
        except Exception:
            pass
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except Exception:
            pass
    try:
        write_all(REPORT_FD, harness_json.to_json(report).encode("utf-8", "surrogatepass"))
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
    # Python's own report for the pupil, without the frames of the harness.
    trace = error.__traceback__
    while trace is not None and trace.tb_frame.f_code.co_filename != PROGRAM_PATH:
        trace = trace.tb_next
    sys.stdout.flush()
    traceback.print_exception(type(error), error, trace)


def no_wait(seconds):
    # Waiting changes nothing a check compares; a program that counts down
    # must not run into the time limit.
    if seconds < 0:
        raise ValueError("sleep length must be non-negative")


def prepare(program_path, seed):
    """What every run needs, made once in the server and inherited by each
    fork."""
    global PROGRAM_PATH, SEED
    PROGRAM_PATH, SEED = program_path, seed
    stand_in_for_site()
    import time

    time.sleep = no_wait
    sys.meta_path.insert(0, PatchingFinder())
    if "random" in sys.modules:
        patch_random(sys.modules["random"])
    builtins.input = answer_input
    sys.stdin = AnswerStream()


def compile_program(source):
    """The program's code, or the error reading it raised: compiled once,
    before the runs, for all of them."""
    try:
        # From the bytes, as python3 reads a file: a byte-order mark and a
        # coding line (GBK from an older editor) decide how they are read.
        return compile(source, PROGRAM_PATH, "exec"), None
    except BaseException as error:
        return None, error


def run(program, answers):
    """Runs the program compiled by compile_program with these answers, as
    __main__: never returns."""
    code, error = program
    ANSWERS[:] = answers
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
    finish()
