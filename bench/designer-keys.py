#!/usr/bin/env python3
"""Key to redraw in the designer on a real display. Keys go to the X server
through XTest, as a keyboard's would; the frames they cause are seen through
the Damage extension on the designer's window; its CPU time is read from
/proc (every thread, in nanoseconds).

    cmake --build build-rel --target Velliard make_bench_menu
    xvfb-run -a -s "-screen 0 1280x1024x24" bench/designer-keys.py [BUILD]

BUILD is the optimised build folder ("build-rel"). A window manager
(openbox) is started when none runs. For each menu the designer is started
on it, and each key is sent once the frames of the one before have come:

  edits     Down, Up, Insert, Ctrl+Z, Ctrl+Y on the structure tree: the time
            from the key to the last frame it causes (median), and the CPU
            time per key. Target: at most 16 ms and 8 ms.
  typing    2,000 characters typed into a caption, one every 2 ms: how long
            after the last one the designer is still working off keys, and
            the CPU time per key. Target: within 16 ms, at most 1 ms. Shown
            too: when its last work ends, the tree taking the caption, which
            the designer does 25 ms after the last character typed.

Exits with 1 when a target is missed.
"""

import ctypes
import ctypes.util
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FRAME = 0.016
QUIET = 0.25  # no frame for this long: the key has been answered
EDIT_KEYS = 12  # presses of each edit key
TYPING_INTERVAL = 0.002

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
xdamage = ctypes.CDLL("libXdamage.so.1")

c_ulong_p = ctypes.POINTER(ctypes.c_ulong)
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p,
                           ctypes.POINTER(c_ulong_p), ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                   ctypes.c_int, ctypes.c_ulong, c_ulong_p, ctypes.POINTER(ctypes.c_int),
                                   c_ulong_p, c_ulong_p, ctypes.POINTER(ctypes.c_void_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, ctypes.POINTER(ctypes.c_int),
                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                            ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

DAMAGE_RAW_RECTANGLES = 0

# Errors of the requests sent since the last look (a window of the process
# that cannot be watched: GTK's input-only leader window).
X_ERRORS = []
ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ERROR_HANDLER = ERROR_HANDLER_TYPE(lambda display, event: X_ERRORS.append(1) or 0)
x11.XSetErrorHandler.argtypes = [ERROR_HANDLER_TYPE]
x11.XSetErrorHandler.restype = ctypes.c_void_p
x11.XSetErrorHandler(ERROR_HANDLER)


class Display:
    def __init__(self):
        self.dpy = x11.XOpenDisplay(None)
        if not self.dpy:
            sys.exit("no X display: run under xvfb-run")
        self.root = x11.XDefaultRootWindow(self.dpy)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not xdamage.XDamageQueryExtension(self.dpy, ctypes.byref(event_base), ctypes.byref(error_base)):
            sys.exit("the X server has no Damage extension")
        self.damage_notify = event_base.value
        self.pid_atom = x11.XInternAtom(self.dpy, b"_NET_WM_PID", 0)
        self.fd = x11.XConnectionNumber(self.dpy)
        self.damage = None

    def windows_of(self, pid, window=None):
        """The windows of the process `pid` (by _NET_WM_PID), depth first."""
        window = self.root if window is None else window
        found = []
        kind, fmt, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if x11.XGetWindowProperty(self.dpy, window, self.pid_atom, 0, 1, 0, 6, ctypes.byref(kind), ctypes.byref(fmt),
                                  ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)) == 0 and data.value:
            if count.value == 1 and ctypes.cast(data, c_ulong_p)[0] == pid:
                found.append(window)
            x11.XFree(data)
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = c_ulong_p(), ctypes.c_uint()
        if x11.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(n)):
            kids = [children[i] for i in range(n.value)]
            if children:
                x11.XFree(children)
            for kid in kids:
                found.extend(self.windows_of(pid, kid))
        return found

    def area(self, window):
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not x11.XGetGeometry(self.dpy, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y), ctypes.byref(w),
                                ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
            return 0
        return w.value * h.value

    def watch(self, window):
        """False when the window cannot be watched."""
        if self.damage is not None:
            xdamage.XDamageDestroy(self.dpy, self.damage)
        del X_ERRORS[:]
        self.damage = xdamage.XDamageCreate(self.dpy, window, DAMAGE_RAW_RECTANGLES)
        x11.XSync(self.dpy, 0)
        self.drain()
        if X_ERRORS:
            self.damage = None
            return False
        return True

    def drain(self):
        """The time of the last frame among the events already here, or None."""
        last = None
        event = ctypes.create_string_buffer(192)
        while x11.XPending(self.dpy):
            x11.XNextEvent(self.dpy, event)
            if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == self.damage_notify:
                last = time.perf_counter()
        return last

    def frames_until_quiet(self, quiet=QUIET, limit=10.0):
        """The time of the last frame before `quiet` seconds without one."""
        last = None
        start = time.perf_counter()
        while time.perf_counter() - start < limit:
            got = self.drain()
            if got is not None:
                last = got
            since = time.perf_counter() - (last if last is not None else start)
            if since >= quiet:
                return last
            select.select([self.fd], [], [], quiet - since)
        return last

    def key(self, name, control=False):
        code = x11.XKeysymToKeycode(self.dpy, x11.XStringToKeysym(name.encode()))
        ctrl = x11.XKeysymToKeycode(self.dpy, x11.XStringToKeysym(b"Control_L"))
        if control:
            xtst.XTestFakeKeyEvent(self.dpy, ctrl, 1, 0)
        xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        if control:
            xtst.XTestFakeKeyEvent(self.dpy, ctrl, 0, 0)
        x11.XFlush(self.dpy)


def cpu_seconds(pid):
    """CPU time of every thread of `pid` so far."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def start_designer(velliard, menu, env, display):
    # Started in its program folder, as its launcher starts it.
    proc = subprocess.Popen([velliard, menu], env=env, cwd=os.path.dirname(velliard), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    deadline = time.time() + 60
    watched = False
    # The main window is the largest that can be watched (GTK's leader
    # window comes first and cannot); its frames are awaited before keys go.
    while time.time() < deadline and not watched:
        time.sleep(0.2)
        if proc.poll() is not None:
            sys.exit("the designer ended at start (%d)" % proc.returncode)
        windows = sorted(display.windows_of(proc.pid), key=display.area, reverse=True)
        watched = any(display.area(w) > 10000 and display.watch(w) for w in windows)
    if not watched:
        proc.kill()
        sys.exit("the designer showed no window that can be watched")
    display.frames_until_quiet(quiet=1.0, limit=60)
    return proc


def stop(proc):
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def measure_edits(display, proc):
    """Per edit key: median key-to-last-frame in ms, and CPU ms per key."""
    results = {}
    # From the bar's empty slot to its last item, then into its level.
    for key in ("Left", "Down"):
        display.key(key)
        display.frames_until_quiet()
    plan = [("Down", ("Down", False), ("Up", False)), ("Up", ("Up", False), ("Down", False)),
            ("Insert", ("Insert", False), ("z", True)), ("Undo", ("z", True), ("y", True)),
            ("Redo", ("y", True), ("z", True))]
    for name, measured, undo in plan:
        latencies = []
        cpu = 0.0
        for _ in range(EDIT_KEYS):
            before = cpu_seconds(proc.pid)
            display.drain()
            sent = time.perf_counter()
            display.key(*measured)
            last = display.frames_until_quiet()
            cpu += cpu_seconds(proc.pid) - before
            latencies.append((last - sent) * 1000 if last is not None else float("nan"))
            # Put back, unmeasured, so that each press finds the same menu.
            display.key(*undo)
            display.frames_until_quiet()
        results[name] = (statistics.median(latencies), cpu * 1000 / EDIT_KEYS)
    return results


def measure_typing(display, proc, count=2000):
    """Seconds the designer stays busy after the last key, CPU ms per key."""
    display.key("Left")
    display.frames_until_quiet()
    display.key("F2")
    display.frames_until_quiet()
    display.key("End")
    display.frames_until_quiet()
    before = cpu_seconds(proc.pid)
    letters = "abcdefghij"
    start = time.perf_counter()
    for i in range(count):
        while time.perf_counter() < start + i * TYPING_INTERVAL:
            pass
        display.key(letters[i % len(letters)])
    x11.XSync(display.dpy, 0)
    sent = time.perf_counter()
    # Its CPU time in short windows: a window is busy when the designer
    # worked for a quarter of it or more. Keys left over keep it busy from
    # the start; the first quiet stretch of 8 ms means they are worked off.
    # The tree's caption comes later, after the designer's own delay.
    window = 0.002
    caught_up = None
    quiet_since = None
    last_busy = sent
    used = cpu_seconds(proc.pid)
    window_start = time.perf_counter()
    while time.perf_counter() - last_busy < 0.5:
        time.sleep(window)
        now_time = time.perf_counter()
        now = cpu_seconds(proc.pid)
        if now - used >= (now_time - window_start) / 4:
            last_busy = now_time
            quiet_since = None
        else:
            if quiet_since is None:
                quiet_since = window_start
            if caught_up is None and now_time - quiet_since >= 0.008:
                caught_up = quiet_since
        used = now
        window_start = now_time
    busy = cpu_seconds(proc.pid) - before
    display.key("Escape")
    display.frames_until_quiet()
    if caught_up is None:
        caught_up = last_busy
    return caught_up - sent, last_busy - sent, busy * 1000 / count


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-rel")
    velliard = os.path.join(build, "bin", "Velliard")
    make_menu = os.path.join(build, "bench", "make_bench_menu")
    for path in (velliard, make_menu):
        if not os.access(path, os.X_OK):
            sys.exit("%s is missing: build the optimised configuration first" % path)
    display = Display()
    manager = None
    if shutil.which("openbox") and not os.environ.get("VELLIARD_NO_WM"):
        manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
    failures = []

    def check(what, ok, text):
        print("%-40s %s  %s" % (what, text, "ok" if ok else "MISSED"), flush=True)
        if not ok:
            failures.append(what)

    try:
        with tempfile.TemporaryDirectory(prefix="velliard-keys-") as work:
            env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                       XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"))
            menus = [("ten-way 1,000", "1000", "ten-way"), ("ten-way 100,000", "100000", "ten-way"),
                     ("one-bar 200", "200", "one-bar")]
            for label, count, shape in menus:
                menu = os.path.join(work, "%s-%s.tws" % (shape, count))
                subprocess.run([make_menu, count, menu, shape], check=True, env=env)
                proc = start_designer(velliard, menu, env, display)
                try:
                    for key, (latency, cpu) in measure_edits(display, proc).items():
                        check("%s, %s" % (label, key), latency <= 16 and cpu <= 8,
                              "%6.1f ms to the frame, %6.2f ms CPU" % (latency, cpu))
                    if shape == "ten-way" and count == "1000":
                        late, settled, cpu = measure_typing(display, proc)
                        check("%s, 2,000 keys typed" % label, late <= FRAME and cpu <= 1,
                              "%6.3f s behind, %6.3f ms CPU per key, last work %5.3f s after" % (late, cpu, settled))
                finally:
                    stop(proc)
    finally:
        if manager is not None:
            manager.terminate()
            manager.wait()
    if failures:
        print("missed: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
