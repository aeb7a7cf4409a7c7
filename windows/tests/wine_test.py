# SPDX-License-Identifier: MIT
"""The Windows program under Wine, on a virtual X display of the test's own, looked at as a person
would: its window, its pixels, keys typed at it and its exit status.

    wine_test.py prefix PREFIX           make a new Wine prefix, once per test run
    wine_test.py CHECK PREFIX EXE        run one check: window, flight, keys or zip (EXE a .zip)
    wine_test.py stop PREFIX             end the prefix's Wine server
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

from Xlib import X, display as xdisplay, error as xerror
from Xlib.ext import xtest

PIXELS_PER_SECOND = 10 * 400 / 60  # 10 units a second, 60 units across 400 pixels


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def wine_environment(prefix, display_name=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("WINE")}
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all")  # Wine's own notes are not the program's
    env.pop("DISPLAY", None)
    if display_name:
        env["DISPLAY"] = display_name  # for Wine's X11 driver
    return env


class VirtualDisplay:
    """An Xvfb on a display number that was free, and a connection to it."""

    def __enter__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            self.name = ":" + numbers.readline().strip()
        self.x = xdisplay.Display(self.name)
        return self

    def __exit__(self, *_):
        self.x.close()
        self.server.terminate()
        self.server.wait()


class Program:
    """The .exe under Wine. Windows keeps no DISPLAY variable: Wine's X11 driver needs it, the
    program does not, and freeglut for Windows would take it for a display device and complain."""

    def __init__(self, prefix, exe, display_name):
        self.prefix = prefix
        self.output = tempfile.TemporaryFile(), tempfile.TemporaryFile()
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            ["wine", "cmd", "/c", f"set DISPLAY=&& {os.path.basename(exe)}"],
            cwd=os.path.dirname(os.path.abspath(exe)), env=wine_environment(prefix, display_name),
            stdin=subprocess.DEVNULL, stdout=self.output[0], stderr=self.output[1])

    def said(self):
        texts = []
        for stream in self.output:
            stream.seek(0)
            texts.append(stream.read().decode(errors="replace"))
        return texts

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        subprocess.run(["wineserver", "-k"], env=wine_environment(self.prefix), check=False)


def find_window(x, title, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for window in x.screen().root.query_tree().children:
            try:
                if (window.get_wm_name() == title and
                        window.get_attributes().map_state == X.IsViewable):
                    return window
            except (xerror.BadWindow, xerror.BadDrawable):
                pass  # Wine makes and drops windows of its own while we look
        time.sleep(0.05)
    fail(f'no window "{title}" within {timeout} s')
    return None


def lit_box(window, width, height):
    """When the window was captured, and the box of its non-black pixels (or None)."""
    before = time.monotonic()
    image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    taken = (before + time.monotonic()) / 2
    data, stride = image.data, len(image.data) // height
    rows = [y for y in range(height) if data[y * stride:(y + 1) * stride].strip(b"\0")]
    if not rows:
        return taken, None
    left, right = stride, 0
    for y in rows:
        row = data[y * stride:(y + 1) * stride]
        left = min(left, len(row) - len(row.lstrip(b"\0")))
        right = max(right, len(row.rstrip(b"\0")) - 1)
    return taken, (left // 4, rows[0], right // 4, rows[-1])  # 4 bytes a pixel


def press(x, window, *keysyms):
    from Xlib import XK
    codes = [x.keysym_to_keycode(XK.string_to_keysym(name)) for name in keysyms]
    window.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
    for code in codes:
        xtest.fake_input(x, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(x, X.KeyRelease, code)
    x.sync()


def fit(points):
    """Least-squares slope of y over t."""
    n = len(points)
    mt = sum(t for t, _ in points) / n
    my = sum(y for _, y in points) / n
    return (sum((t - mt) * (y - my) for t, y in points) /
            sum((t - mt) ** 2 for t, _ in points))


def expect_end(program, status, timeout=5):
    try:
        ended = program.process.wait(timeout)
    except subprocess.TimeoutExpired:
        fail(f"still running {timeout} s after q")
    if ended != status:
        fail(f"ended with status {ended}, not {status}")
    out, err = program.said()
    if out or err:
        fail(f"it wrote {out!r} and {err!r}")


def check_window(x, window, program):
    geometry = window.get_geometry()
    origin = window.translate_coords(x.screen().root, 0, 0)
    print(f"window \"hello glut\": {geometry.width}x{geometry.height} client area at "
          f"{-origin.x},{-origin.y}, seen {time.monotonic() - program.started:.2f} s after start")
    if (geometry.width, geometry.height) != (400, 400):
        fail(f"the client area is {geometry.width}x{geometry.height}")
    press(x, window, "q")
    expect_end(program, 0)


def check_flight(x, window, program):
    sightings = []
    while True:
        taken, box = lit_box(window, 400, 400)
        if box is None:
            if sightings:
                break
            continue
        left, top, right, bottom = box
        if top == 0:
            break  # the nose at the edge: the rest is leaving, not rising
        width, height = right - left + 1, bottom - top + 1
        if not (6 <= width <= 8 and 12 <= height <= 15) or abs((left + right + 1) / 2 - 200) > 1:
            fail(f"the arrow is {width}x{height} at x {left}-{right}")
        sightings.append((taken, top))
    if len(sightings) < 10:
        fail(f"only {len(sightings)} captures while the ship crossed")
    speed = -fit(sightings)
    print(f"ship speed {speed:.2f} px/s over {len(sightings)} captures in "
          f"{sightings[-1][0] - sightings[0][0]:.2f} s")
    if abs(speed - PIXELS_PER_SECOND) > 0.1 * PIXELS_PER_SECOND:
        fail(f"the ship rises at {speed:.2f} px/s, not {PIXELS_PER_SECOND:.2f}")
    press(x, window, "q")
    expect_end(program, 0)


def check_keys(x, window, program):
    for keys in [("Shift_L", "q"), ("Escape",), ("a",), ("Return",), ("Control_L", "q")]:
        _, before = lit_box(window, 400, 400)
        press(x, window, *keys)
        time.sleep(0.15)
        if program.process.poll() is not None:
            fail(f"{'+'.join(keys)} ended it")
        _, after = lit_box(window, 400, 400)
        if before and after and after[1] >= before[1] and before[1] > 0:
            fail(f"after {'+'.join(keys)} the ship stopped rising: row {before[1]} to {after[1]}")
    press(x, window, "q")
    expect_end(program, 0)


def run(check, prefix, exe):
    with VirtualDisplay() as screen:
        program = Program(prefix, exe, screen.name)
        try:
            window = find_window(screen.x, "hello glut")
            check(screen.x, window, program)
        finally:
            program.end()
    print("passed")


def main():
    action, prefix = sys.argv[1], os.path.abspath(sys.argv[2])
    if action == "prefix":
        shutil.rmtree(prefix, ignore_errors=True)
        started = time.monotonic()
        subprocess.run(["wineboot", "--init"], env=wine_environment(prefix), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=wine_environment(prefix), check=True)
        print(f"new Wine prefix in {time.monotonic() - started:.1f} s")
    elif action == "stop":
        subprocess.run(["wineserver", "-k"], env=wine_environment(prefix), check=False)
    elif action == "zip":
        with tempfile.TemporaryDirectory() as unpacked:
            with zipfile.ZipFile(sys.argv[3]) as archive:
                names = sorted(archive.namelist())
                print("the zip holds", names)
                if names != ["COPYING", "LICENSE", "README.txt", "hello-glut.exe"]:
                    fail("the zip should hold the program, its note and the licences only")
                archive.extractall(unpacked)
            run(check_window, prefix, os.path.join(unpacked, "hello-glut.exe"))
    else:
        checks = {"window": check_window, "flight": check_flight, "keys": check_keys}
        run(checks[action], prefix, sys.argv[3])


if __name__ == "__main__":
    main()
