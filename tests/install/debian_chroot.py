"""A minimal Debian system of a given release in a folder, made with
debootstrap from the mirror this machine's apt uses, and shell scripts run
inside it as root.

Making one takes a minute and more, so the system made today is kept as a
tar file in the cache folder (/var/tmp, or TAVUNO_CHROOT_CACHE), and every
run unpacks a fresh copy of it; the packages apt downloads there are kept
beside it. Each script runs in mount and PID namespaces of its own: the
mounts it needs and every process it leaves, an X server say, end with it,
however the test ends, and never show in this machine's mount table.
"""
import contextlib
import ctypes
import datetime
import fcntl
import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile

# What the tests drive and look at the installed program with.
TOOLS = ["xauth", "xdotool", "x11-utils", "x11-apps", "fontconfig"]

CHROOT_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def host_codename():
    with open("/etc/os-release") as f:
        found = re.search(r"^VERSION_CODENAME=\"?([a-z]+)", f.read(), re.M)
    assert found, "/etc/os-release names no release"
    return found.group(1)


def apt_sources(apt_dir="/etc/apt"):
    """(types, URIs, suites, components) of every enabled source, from
    sources.list and sources.list.d/, in both of apt's formats."""
    sources = []
    files = [os.path.join(apt_dir, "sources.list")]
    files += sorted(glob.glob(os.path.join(apt_dir, "sources.list.d", "*.list")))
    for path in filter(os.path.isfile, files):
        with open(path) as f:
            for line in f:
                line = re.sub(r"\[[^]]*\]", " ", line.split("#", 1)[0]).split()
                if len(line) >= 3:
                    sources.append(([line[0]], [line[1]], [line[2]], line[3:]))
    for path in sorted(glob.glob(os.path.join(apt_dir, "sources.list.d", "*.sources"))):
        with open(path) as f:
            text = "".join(l for l in f if not l.startswith("#"))
        for paragraph in re.split(r"\n\s*\n", text):
            fields = {k.lower(): v.split() for k, v in
                      re.findall(r"^([A-Za-z-]+):[ \t]*(.*(?:\n[ \t].*)*)", paragraph, re.M)}
            if fields.get("enabled", ["yes"])[0].lower() == "no":
                continue
            sources.append((fields.get("types", []), fields.get("uris", []),
                            fields.get("suites", []), fields.get("components", [])))
    return sources


def host_mirror():
    """The Debian archive that apt takes this machine's own release from."""
    codename = host_codename()
    for types, uris, suites, components in apt_sources():
        if "deb" in types and codename in suites and "main" in components and uris:
            return uris[0].rstrip("/")
    raise AssertionError("no apt source under /etc/apt gives %s main" % codename)


def die_with_parent():
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def in_namespace(command, timeout):
    """Runs command in mount and PID namespaces of its own, which end with it.
    unshare dies with this process, killed at a time-out say, and
    --kill-child then takes the namespaces down too."""
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "--pid", "--fork",
                           "--kill-child"] + command,
                          capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


class DebianChroot:
    """A fresh copy of today's minimal SUITE system; close() removes it."""

    def __init__(self, suite, cache=None):
        assert os.geteuid() == 0, "a chroot needs root: run this test as root, as CI does"
        self.suite = suite
        self.cache = cache or os.environ.get("TAVUNO_CHROOT_CACHE", "/var/tmp")
        os.makedirs(self.cache, exist_ok=True)
        today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y%m%d")
        self.stem = os.path.join(self.cache, "tavuno-%s-" % suite)
        self.tar = self.stem + today + ".tar"
        self.archives = self.stem + today + "-debs"
        self.remove_left_over_copies()
        # Two runs at once make the system once.
        with self.locked():
            if not os.path.exists(self.tar):
                self.make()
        os.makedirs(os.path.join(self.archives, "partial"), exist_ok=True)
        # The pid in the name tells a later run whether the copy is still in use.
        self.copy = tempfile.mkdtemp(prefix="tavuno-%s-run-%d-" % (suite, os.getpid()),
                                     dir=self.cache)
        self.root = os.path.join(self.copy, "root")
        os.mkdir(self.root)
        subprocess.run(["tar", "-C", self.root, "--numeric-owner", "-xpf", self.tar], check=True)

    @contextlib.contextmanager
    def locked(self):
        with open(self.stem + "lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            yield

    def apt_install(self, packages, timeout=900):
        """apt-get install from the release, without recommended packages.
        Runs of other build folders share the downloaded packages, and apt
        would refuse to wait for another's hold on them."""
        with self.locked():
            return self.run_checked("apt-get update -qq\n"
                                    "apt-get install -y -q --no-install-recommends "
                                    + " ".join(packages), timeout=timeout)

    def close(self):
        shutil.rmtree(self.copy, ignore_errors=True)

    def remove_left_over_copies(self):
        """Copies of runs that were killed before they could remove theirs."""
        for path in glob.glob(self.stem + "run-*-*"):
            found = re.match(r"run-(\d+)-", path[len(self.stem):])
            if found and not alive(int(found.group(1))):
                shutil.rmtree(path, ignore_errors=True)

    def make(self):
        if not shutil.which("debootstrap"):
            raise AssertionError("debootstrap is not installed: scripts/install-deps test")
        mirror = host_mirror()
        # Only today's system is kept, with the packages of today.
        for old in glob.glob(self.stem + "[0-9]*"):
            shutil.rmtree(old) if os.path.isdir(old) else os.remove(old)
        os.makedirs(os.path.join(self.archives, "partial"))
        work = tempfile.mkdtemp(prefix="tavuno-%s-making-" % self.suite, dir=self.cache)
        try:
            root = os.path.join(work, "root")
            # debootstrap mounts /proc and more in the new system; in a
            # namespace of its own those mounts cannot outlive it, so the
            # folder can always be removed.
            made = in_namespace(["debootstrap", "--variant=minbase", self.suite, root, mirror],
                                timeout=900)
            if made.returncode != 0:
                log = os.path.join(root, "debootstrap", "debootstrap.log")
                detail = open(log, errors="replace").read()[-3000:] if os.path.exists(log) else ""
                raise AssertionError("debootstrap %s from %s failed (is the mirror reachable?):\n"
                                     "%s%s\n%s" % (self.suite, mirror, made.stdout[-3000:],
                                                   made.stderr[-3000:], detail))
            check(self.suite, run_in(root, self.archives,
                                     "apt-get update -qq && apt-get install -y -qq "
                                     "--no-install-recommends " + " ".join(TOOLS), timeout=600))
            subprocess.run(["tar", "-C", root, "--numeric-owner", "-cpf", self.tar + ".partial",
                            "."], check=True)
            os.rename(self.tar + ".partial", self.tar)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def run(self, script, timeout=300):
        """Runs a shell script (sh -e) as root in the system, with a bare
        environment; returns the finished process."""
        return run_in(self.root, self.archives, script, timeout)

    def run_checked(self, script, timeout=300):
        return check(self.suite, self.run(script, timeout))


def run_in(root, archives, script, timeout):
    enter = ('root=$1 archives=$2; shift 2\n'
             'mount -t proc proc "$root/proc"\n'
             'mount -t sysfs sysfs "$root/sys"\n'
             'mount --rbind /dev "$root/dev"\n'
             'mount --bind "$archives" "$root/var/cache/apt/archives"\n'
             'cp /etc/resolv.conf "$root/etc/resolv.conf"\n'
             'exec chroot "$root" /usr/bin/env -i PATH="$PATH_IN" HOME=/root LANG=C.UTF-8 '
             'DEBIAN_FRONTEND=noninteractive /bin/sh -ec "$1"\n')
    done = in_namespace(["env", "PATH_IN=" + CHROOT_PATH, "sh", "-ec", enter, "enter", root,
                         archives, script], timeout=timeout)
    done.script = script
    return done


def check(suite, done):
    if done.returncode != 0:
        raise AssertionError("in the %s chroot, %r failed (%d):\n%s%s" % (
            suite, done.script, done.returncode, done.stdout[-4000:], done.stderr[-4000:]))
    return done
