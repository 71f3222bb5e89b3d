#!/usr/bin/python3
"""The program started again and again, each start the moment the instance before it was ended by SIGTERM, as a
session that ends it and starts it anew does: every start shows its two windows drawn, not black, the playlist docked
beside the main window, as a start on a quiet desktop does, and takes a key typed at once; every instance ended by
SIGTERM closes as its close button closes it, with exit code 0.

Run it on an X server with a window manager (under_window_manager.sh). A start on a quiet desktop draws its windows and
places the playlist beside the main window as it shows them, and has the playlist's height settled within the second
in which it takes the window manager's placement as it comes; a start that shows a window black, or the playlist
elsewhere, for a second and a half fails, and says where the program's main thread was at that moment (eu-stack).
F6, typed as soon as the main window has the keyboard focus, must take the focus to the playlist.
GDK_SCALE passes to the program.

Usage: restarts_test.py STARTS PROGRAM
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM_GDK_BACKEND = os.environ.get("GDK_BACKEND")
os.environ["GDK_BACKEND"] = "x11"  # the pixels are read from the X server

import gi  # noqa: E402

gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11  # noqa: E402

MAIN_CAPTION = "^翎岫优酷网电视剧播放器 "
PLAYLIST_CAPTION = "^播放列表$"
SCALE = int(os.environ.get("GDK_SCALE", "1"))
SLACK = 2 * (SCALE - 1)  # device pixels an edge may stand off, the toolkit rounding to the program's pixels
SHOWN_WITHIN = 1.5    # seconds from showing the windows to their being drawn, the playlist beside the main window
SETTLED_WITHIN = 5.0  # seconds from showing the windows to the playlist's being docked at its full height
ENDED_WITHIN = 10.0   # seconds from SIGTERM to the instance's end


class Failed(Exception):
    pass


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    return result.stdout if result.returncode == 0 else ""


def window_of(pid, caption):
    found = run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", caption).split()
    return found[0] if found else None


def outer_rect(xid):
    """(left, top, width, height) of the window with its frame, or None when it is gone."""
    info = run("xwininfo", "-id", xid)
    values = {}
    for line in info.splitlines():
        name, _, value = line.strip().partition(":")
        values[name] = value.strip()
    try:
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        width, height = int(values["Width"]), int(values["Height"])
    except (KeyError, ValueError):
        return None
    extents = run("xprop", "-id", xid, "_NET_FRAME_EXTENTS").partition(" = ")[2]
    left, right, top, bottom = [int(v) for v in extents.split(",")] if extents.strip() else (0, 0, 0, 0)
    return x - left, y - top, width + left + right, height + top + bottom


def near(a, b):
    return abs(a - b) <= SLACK


def beside(main, playlist):
    """The playlist 6 px right of the main window, at its top, 321 px wide."""
    m, p = outer_rect(main), outer_rect(playlist)
    return m is not None and p is not None and near(p[0], m[0] + m[2] + 6 * SCALE) and near(p[1], m[1]) and near(
        p[2], 321 * SCALE)


def docked(main, playlist):
    """Beside it, and as high."""
    m, p = outer_rect(main), outer_rect(playlist)
    return beside(main, playlist) and p is not None and m is not None and near(p[3], m[3])


def focused():
    """The window that has the keyboard focus."""
    return run("xdotool", "getwindowfocus").strip()


def drawn(xid):
    """Whether the window shows more than black: an unpainted window is all black on this X server."""
    display = Gdk.Display.get_default()
    window = GdkX11.X11Window.foreign_new_for_display(display, int(xid))
    width, height = window.get_width(), window.get_height()
    pixbuf = Gdk.pixbuf_get_from_window(window, 0, 0, width, height) if width > 0 and height > 0 else None
    if pixbuf is None:
        return False
    pixels, stride, channels = pixbuf.get_pixels(), pixbuf.get_rowstride(), pixbuf.get_n_channels()
    samples = [pixels[y * stride + x * channels:y * stride + x * channels + 3]
               for y in range(0, height, max(1, height // 40)) for x in range(0, width, max(1, width // 40))]
    return sum(sample != b"\0\0\0" for sample in samples) > len(samples) // 2


def main_thread_stack(pid):
    """Where the program's main thread is: a start that is late shows what holds it."""
    try:
        result = subprocess.run(["eu-stack", "-i", "-p", str(pid)], capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired) as error:
        return f"(no stack: {error})"
    frames, main_thread = [], False
    for line in result.stdout.splitlines():
        if line.startswith("TID "):
            main_thread = line == f"TID {pid}:"
        elif main_thread:
            frames.append(line)
    return "\n".join(frames) if frames else f"(no stack: {result.stderr.strip()})"


def start(program, number, environment, log):
    process = subprocess.Popen([program], env=environment, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    deadline = time.monotonic() + 60
    main = playlist = None
    while main is None or playlist is None:
        if process.poll() is not None:
            raise Failed(f"start {number}: the program ended with {process.returncode} before showing its windows")
        if time.monotonic() > deadline:
            raise Failed(f"start {number}: its windows did not show within a minute; the program's main thread "
                         f"then:\n{main_thread_stack(process.pid)}")
        main, playlist = window_of(process.pid, MAIN_CAPTION), window_of(process.pid, PLAYLIST_CAPTION)
        time.sleep(0.02)
    shown = time.monotonic()

    def wait_until(what, holds, limit):
        while not holds():
            if time.monotonic() - shown > limit:
                raise Failed(f"start {number}: {limit} s after showing its windows, not {what}: main window at "
                             f"{outer_rect(main)}, {'' if drawn(main) else 'not '}drawn; playlist at "
                             f"{outer_rect(playlist)}, {'' if drawn(playlist) else 'not '}drawn; the program's "
                             f"main thread then:\n{main_thread_stack(process.pid)}")
            time.sleep(0.02)
        return time.monotonic() - shown

    placed = wait_until("drawn with the playlist beside the main window",
                        lambda: beside(main, playlist) and drawn(main) and drawn(playlist), SHOWN_WITHIN)
    # The user types as soon as the main window is active.
    wait_until("with the keyboard focus in the main window", lambda: focused() == main, SHOWN_WITHIN)
    subprocess.run(["xdotool", "key", "F6"], check=True)
    typed = time.monotonic() - shown
    wait_until("with the keyboard focus in the playlist after F6", lambda: focused() == playlist,
               typed + SHOWN_WITHIN)
    settled = wait_until("docked", lambda: docked(main, playlist), SETTLED_WITHIN)
    print(f"start {number}: drawn, the playlist beside the main window, {placed:.2f} s after showing its windows; "
          f"docked at {settled:.2f} s", flush=True)
    return process


def check_ended(process, number):
    """The instance ended by SIGTERM closed as the user closes it: its end sequence ran and it ended with 0."""
    try:
        code = process.wait(timeout=ENDED_WITHIN)
    except subprocess.TimeoutExpired:
        raise Failed(f"instance {number}: still running {ENDED_WITHIN} s after SIGTERM; its main thread:\n"
                     f"{main_thread_stack(process.pid)}")
    if code != 0:
        raise Failed(f"instance {number}: ended with {code} after SIGTERM, not with 0 as when it is closed")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    starts, program = int(sys.argv[1]), sys.argv[2]
    environment = dict(os.environ)
    environment.pop("GDK_BACKEND")
    if PROGRAM_GDK_BACKEND is not None:
        environment["GDK_BACKEND"] = PROGRAM_GDK_BACKEND
    # A signal that ends the test (its time limit's, Ctrl+C) ends it through the cleanup below.
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, lambda n, _frame: sys.exit(128 + n))
    processes = []
    log = tempfile.TemporaryFile()
    try:
        for number in range(1, starts + 1):
            processes.append(start(program, number, environment, log))
            if number > 1:
                check_ended(processes[-2], number - 1)
            # The next start follows at once, the instance still ending.
            processes[-1].terminate()
        check_ended(processes[-1], starts)
    except Failed as failure:
        print("FAIL:", failure, file=sys.stderr, flush=True)
        log.seek(0)
        sys.stderr.write(log.read().decode(errors="replace"))
        return 1
    finally:
        for process in processes:
            if process.poll() is None:
                process.kill()
        for process in processes:
            process.wait()
    print(f"PASS: {starts} starts, each right after the instance before it was ended by SIGTERM, docked and drawn, "
          f"F6 taken at once; each instance ended by SIGTERM ended with 0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
