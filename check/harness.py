import builtins
import importlib.machinery
import os
import resource
import sys
import time
import types

# argv: the limits (CPU seconds, address space, file size, processes), the
# report's path, the pupil's file, the seed for random, then the answers.
#
# The limits are set first, before anything of the pupil's runs, and inside
# the sandbox's own user namespace: a process cap set before it would also
# count every process of the pupil's desktop. The hard CPU limit, a second
# later, kills a program that ignores SIGXCPU.
CPU_SECONDS, ADDRESS_SPACE, FILE_SIZE, PROCESSES = (int(word) for word in sys.argv[1:5])
resource.setrlimit(resource.RLIMIT_CPU, (CPU_SECONDS, CPU_SECONDS + 1))
resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))
resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE, FILE_SIZE))
resource.setrlimit(resource.RLIMIT_NPROC, (PROCESSES, PROCESSES))
resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

REPORT_PATH = sys.argv[5]
PROGRAM_PATH = sys.argv[6]
SEED = int(sys.argv[7])
ANSWERS = sys.argv[8:]

# The program's folder holds nothing but the program; a module of its own
# name must never shadow the standard library.
if sys.path and sys.path[0] in ("", "."):
    del sys.path[0]

report = {"answers_ran_out": False}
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
    with open(REPORT_PATH, "w", encoding="utf-8", errors="surrogatepass") as report_file:
        report_file.write(to_json(report))
    os._exit(0)


def next_answer():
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
        rest = "".join(answer + "\n" for answer in ANSWERS)
        ANSWERS.clear()
        return rest

    def readlines(self):
        return self.read().splitlines(True)

    def __iter__(self):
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
        spec = importlib.machinery.PathFinder.find_spec(name, path)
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


def run_program():
    with open(PROGRAM_PATH, encoding="utf-8") as program_file:
        source = program_file.read()
    main = types.ModuleType("__main__")
    main.__file__ = PROGRAM_PATH
    main.__builtins__ = builtins
    sys.modules["__main__"] = main
    sys.argv = [os.path.basename(PROGRAM_PATH)]
    try:
        exec(compile(source, PROGRAM_PATH, "exec"), main.__dict__)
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


time.sleep = no_wait
sys.meta_path.insert(0, PatchingFinder())
if "random" in sys.modules:
    patch_random(sys.modules["random"])
builtins.input = answer_input
sys.stdin = AnswerStream()
run_program()
finish()
