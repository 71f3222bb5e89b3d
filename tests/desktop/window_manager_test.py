#!/usr/bin/python3
"""The two windows under the window managers of the desktops people have (icewm, xfwm4, kwin), checked on the X
server: the playlist docked beside the main window at start, after the window manager moves the main window by its
own keys and at a pager's request, near the screen's right edge, where the window manager may refuse the playlist
its place, and back, and after fullscreen; the focus in the list after a search; and the program and the window
manager idle all along, never fighting over a window's place.

Run it under ../compositor/under_window_manager.sh inside dbus-run-session, which tells it the window manager's
name and process. It starts a sound server of its own and PROGRAM, a build of the program pointed at a sample site
of its own, and drives both windows by keys, as a user does.

Usage: window_manager_test.py PROGRAM
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import watching_test as watching  # noqa: E402  (first: it sets the toolkit's backend for this script)
import commands_test as commands  # noqa: E402
import keyboard_walk_test as walk  # noqa: E402
from keyboard_walk_test import PLAYLIST, check, press, wait_for, xdotool  # noqa: E402

WINDOW_MANAGER = os.environ.get("WINDOW_MANAGER", "")
WINDOW_MANAGER_PID = int(os.environ.get("WINDOW_MANAGER_PID", "0"))
PLAYLIST_GAP = 6
# The window managers that move the active window by keys, and the key that starts it; kwin binds none by default.
KEYBOARD_MOVE = {"icewm": "alt+F7", "xfwm4": "alt+F7"}
# Share of one core: a program or window manager answering each other's moves uses 15 % and more.
IDLE = 0.10


def outer(xid):
    """(left, top, width, height) of the window with the window manager's frame, as the X server holds it."""
    values = {}
    for line in subprocess.run(["xwininfo", "-id", xid], capture_output=True, text=True).stdout.split("\n"):
        name, _, value = line.strip().partition(":")
        values[name] = value.strip()
    extents = subprocess.run(["xprop", "-id", xid, "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout
    left, right, top, bottom = ([int(n) for n in extents.split("=")[1].split(",")] if "=" in extents
                                else (0, 0, 0, 0))
    return (int(values["Absolute upper-left X"]) - left, int(values["Absolute upper-left Y"]) - top,
            int(values["Width"]) + left + right, int(values["Height"]) + top + bottom)


def docked(main_window, playlist):
    main, beside = outer(main_window), outer(playlist)
    return watching.viewable(playlist) and beside[0] == main[0] + main[2] + PLAYLIST_GAP and \
        beside[1] == main[1] and beside[3] == main[3]


def expect_docked(main_window, playlist, what):
    try:
        wait_for(what, lambda: docked(main_window, playlist), limit=10)
    except walk.WalkFailed:
        raise walk.WalkFailed(f"{what}: the main window is at {outer(main_window)}, the playlist at "
                              f"{outer(playlist)}")
    print("ok:", what, flush=True)


def cpu_share(pid, seconds=5):
    """The share of one core the process used over the next seconds."""
    def used():
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime
    before = used()
    time.sleep(seconds)
    return (used() - before) / os.sysconf("SC_CLK_TCK") / seconds


def expect_idle(program, what):
    ours, window_manager = cpu_share(program.pid), cpu_share(WINDOW_MANAGER_PID)
    check(ours < IDLE and window_manager < IDLE,
          f"{what}: the program and {WINDOW_MANAGER} are idle ({ours:.0%} and {window_manager:.0%} of a core)")


def move(xid, left, top):
    """Asks the window manager to move the window, as a pager or a tiling tool does."""
    xdotool("windowmove", xid, str(left), str(top))


def focus_the_list(reader):
    if reader.active_window_name() != PLAYLIST:
        press("F6")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "F6 leads to the list")


def under_window_manager(program, reader, sound):
    walk.describe = reader.describe
    check(WINDOW_MANAGER and WINDOW_MANAGER_PID, f"the window manager is {WINDOW_MANAGER} ({WINDOW_MANAGER_PID})")
    main_window = wait_for("the main window shows", lambda: walk.window_id(program.pid, "^" + walk.MAIN_CAPTION))
    playlist = wait_for("the playlist shows", lambda: walk.window_id(program.pid, "^" + PLAYLIST + "$"))
    wait_for("the program is on the accessibility bus", reader.application)
    wait_for("a window of the program is active", reader.active_window_name)
    expect_docked(main_window, playlist, "at start the playlist is docked beside the main window")
    expect_idle(program, "after the start")
    width, _ = watching.screen_size()

    if WINDOW_MANAGER in KEYBOARD_MOVE:
        if reader.active_window_name() == PLAYLIST:
            press("F6")
        walk.expect_focus(reader, walk.MAIN_CAPTION, None, "the main window is active")
        before = outer(main_window)
        press(KEYBOARD_MOVE[WINDOW_MANAGER], *(["Left"] * 6), *(["Up"] * 3), "Return")
        wait_for(f"{KEYBOARD_MOVE[WINDOW_MANAGER]} and the arrows move the main window",
                 lambda: outer(main_window)[:2] != before[:2])
        expect_docked(main_window, playlist, "the playlist follows the window manager's own move")

    move(main_window, 40, 60)
    expect_docked(main_window, playlist, "the playlist follows a move the window manager was asked for")
    main = outer(main_window)
    # Where the playlist would pass the screen's right edge; the window manager may keep it on the screen.
    move(main_window, width - main[2] - 100, 60)
    wait_for("the main window goes near the right edge", lambda: outer(main_window)[0] > main[0])
    time.sleep(1)
    check(watching.viewable(playlist), f"near the right edge the playlist shows, at {outer(playlist)}")
    expect_idle(program, "near the right edge")
    focus_the_list(reader)
    move(main_window, 40, 60)
    expect_docked(main_window, playlist, "back from the right edge the playlist is docked again")
    expect_idle(program, "back from the right edge")

    # The search and an episode by keys; after the search the list has the focus.
    commands.start_episode(program, reader, sound, 2)
    before_main, before_playlist = outer(main_window), outer(playlist)
    press("F11")
    _, height = watching.screen_size()
    wait_for("F11: the main window covers the screen", lambda: watching.geometry(main_window) == (0, 0, width, height))
    press("Escape")
    wait_for("Esc: the main window is back where it was", lambda: outer(main_window) == before_main)
    wait_for("the playlist is back where it was", lambda: outer(playlist) == before_playlist)
    expect_docked(main_window, playlist, "after fullscreen the playlist is docked")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the list has the focus again")


if __name__ == "__main__":
    sys.exit(watching.run_with_sound(under_window_manager, f"the two windows under {WINDOW_MANAGER}"))
