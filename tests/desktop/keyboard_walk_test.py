#!/usr/bin/python3
"""A keyboard-only walk through the program, checked as a screen reader sees it.

Run it on an X display with a window manager and a D-Bus session of its own: under
../compositor/under_window_manager.sh inside dbus-run-session, or under ../compositor/under_mutter.sh. It starts PROGRAM, a
build of the program pointed at a sample site of its own, and presses only keys, as a user without a mouse does: F6 between the two windows, F10 for the menu, Enter,
Esc, the arrows and the search term. After each step it reads, over the accessibility bus, which window is active,
which control has the focus and what the controls are called.

Usage: keyboard_walk_test.py PROGRAM
"""

import os
import select
import signal
import subprocess
import sys
import time


def wait_for_accessibility_bus(limit=30):
    """Waits until the session's accessibility bus, which the session bus starts on the first request, answers: a
    reader that connects before it does aborts the whole test."""
    deadline = time.monotonic() + limit
    while True:
        found = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
        # The answer reads ('unix:path=...',).
        address = found.stdout.strip().removeprefix("('").removesuffix("',)")
        answered = found.returncode == 0 and subprocess.run(
            ["gdbus", "call", "--address", address, "--dest", "org.freedesktop.DBus", "--object-path",
             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetId"], capture_output=True).returncode == 0
        if answered:
            return
        if time.monotonic() > deadline:
            sys.exit(f"the accessibility bus did not answer within {limit} s: {found.stderr.strip()}")
        time.sleep(0.2)


wait_for_accessibility_bus()
import pyatspi  # noqa: E402

MAIN_CAPTION = "翎岫优酷网电视剧播放器"
PLAYLIST = "播放列表"
PROMPT = "输入您想看的电视剧的名字"
FIRST_COMMAND = "搜索电视剧"


class WalkFailed(Exception):
    pass


def describe():
    return "the program is not on the accessibility bus yet"


def xdotool(*arguments):
    result = subprocess.run(["xdotool", *arguments], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else ""


def press(*keys):
    print("keys:", " ".join(keys), flush=True)
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True)
        time.sleep(0.15)


def wait_for(what, condition, limit=20):
    deadline = time.monotonic() + limit
    while True:
        try:
            value = condition()
        except Exception:  # the accessible tree changes under the reader while it is read
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise WalkFailed(f"{what}: {describe()}")
        time.sleep(0.1)


def read_line(program):
    """The next line of the program's standard output, or None when none comes within a second."""
    if not select.select([program.stdout], [], [], 1)[0]:
        return None
    return program.stdout.readline().decode(errors="replace").strip()


class Reader:
    """What a screen reader learns of the program over the accessibility bus."""

    def __init__(self, pid):
        self.pid = pid

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.get_process_id() == self.pid:
                return application
        return None

    def windows(self):
        application = self.application()
        return [application.getChildAtIndex(i) for i in range(application.childCount)] if application else []

    def active_window(self):
        for window in self.windows():
            if window is not None and window.getState().contains(pyatspi.STATE_ACTIVE):
                return window
        return None

    def active_window_name(self):
        window = self.active_window()
        return window.name if window is not None else None

    def find(self, predicate, root=None, limit=4000):
        """The accessible objects of the program, depth first, that predicate accepts."""
        found, stack = [], [root] if root is not None else self.windows()
        while stack and limit > 0:
            node = stack.pop()
            limit -= 1
            if node is None:
                continue
            try:
                if predicate(node):
                    found.append(node)
                stack.extend(node.getChildAtIndex(i) for i in reversed(range(min(node.childCount, 200))))
            except Exception:
                continue
        return found

    def focused(self):
        """(role, name) of each object with the focus, in the whole program."""
        return [(node.getRoleName(), node.name)
                for node in self.find(lambda node: node.getState().contains(pyatspi.STATE_FOCUSED))]

    def named(self, name):
        return self.find(lambda node: node.name == name)

    def playlist(self):
        tables = self.find(lambda node: node.getRole() == pyatspi.ROLE_TABLE and node.name == PLAYLIST)
        return tables[0] if tables else None

    def describe(self):
        shown = [window.name for window in self.windows()
                 if window is not None and window.getState().contains(pyatspi.STATE_SHOWING)]
        return f"active window {self.active_window_name()!r}, focused {self.focused()}, windows shown {shown}"


def choose_command(reader, command):
    """F10 opens the menu with its first entry chosen, so that Enter runs it; Down until the reader names the
    command, then Enter."""
    press("F10")
    wait_for("the menu opens", lambda: reader.find(
        lambda n: n.getRole() == pyatspi.ROLE_MENU_ITEM and n.name == command and
        n.getState().contains(pyatspi.STATE_SHOWING)))

    def selected():
        return [n.name for n in reader.find(lambda n: n.getRole() == pyatspi.ROLE_MENU_ITEM and (
            n.getState().contains(pyatspi.STATE_SELECTED) or n.getState().contains(pyatspi.STATE_FOCUSED)))]
    try:
        wait_for("F10 chooses the menu's first entry", lambda: selected() == [FIRST_COMMAND], limit=5)
    except WalkFailed:
        raise WalkFailed(f"F10 does not choose the menu's first entry (chosen: {selected()}): {reader.describe()}")
    # Each Down is waited for: the reader learns of the menu's states by events, which lag on a busy machine.
    chosen = FIRST_COMMAND
    for _ in range(4):
        if chosen == command:
            press("Return")
            return
        press("Down")
        try:
            wait_for("Down chooses the next entry", lambda: len(selected()) == 1 and selected() != [chosen], limit=5)
        except WalkFailed:
            showing = [n.name for n in reader.find(lambda n: n.getRole() == pyatspi.ROLE_MENU_ITEM and
                                                   n.getState().contains(pyatspi.STATE_SHOWING))]
            table = reader.playlist().queryTable() if reader.playlist() else None
            raise WalkFailed(f"Down after {chosen} chooses no other entry (chosen: {selected()}, menu entries "
                             f"showing: {showing}, list rows selected: {table.getSelectedRows() if table else None}):"
                             f" {reader.describe()}")
        chosen = selected()[0]
    raise WalkFailed(f"the menu does not come to {command}: {reader.describe()}")


def expect_focus(reader, window, focused, what):
    """Waits until window is active and exactly focused (a (role, name) pair, or None) has the focus in it."""
    def holds():
        if reader.active_window_name() is None or not reader.active_window_name().startswith(window):
            return False
        now = reader.focused()
        if focused is None:  # the window's own client area may hold the focus: it is no control
            return all(role == "filler" and name == "" for role, name in now)
        # A row of the list with the focus (its cursor, not a selection) counts as the list.
        return now[:1] == [focused] and all(role == "table cell" for role, _ in now[1:])
    try:
        wait_for(what, holds, limit=10)
    except WalkFailed:
        raise WalkFailed(f"{what}: {reader.describe()}")
    print("ok:", what, flush=True)


def check(condition, what):
    if not condition:
        raise WalkFailed(what)
    print("ok:", what, flush=True)


def window_id(pid, caption_pattern):
    return xdotool("search", "--all", "--pid", str(pid), "--name", caption_pattern).split("\n")[0]


def walk(program, reader):
    global describe
    describe = reader.describe
    main_window = wait_for("the main window shows", lambda: window_id(program.pid, "^" + MAIN_CAPTION))
    wait_for("the playlist shows", lambda: window_id(program.pid, "^" + PLAYLIST + "$"))
    wait_for("the program is on the accessibility bus", reader.application)

    # At start one of the two windows is active, as the window manager chose (openbox the main window, opened
    # last; mutter the playlist), with no control focused in the main window, the list focused in the playlist.
    # The controls are named.
    wait_for("a window of the program is active", reader.active_window_name)
    if reader.active_window_name() == PLAYLIST:
        expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "at start the playlist is active, the list focused")
        press("F6")
    expect_focus(reader, MAIN_CAPTION, None, "the main window is active, no control focused")
    check(reader.playlist() is not None, "the list is named 播放列表")
    check(reader.named("播放器"), "the player browser is named 播放器 while it shows nothing")

    press("F6")
    expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "F6 leads to the list")
    press("F6")
    expect_focus(reader, MAIN_CAPTION, None, "F6 leads back to the main window, no control focused")
    press("F6")
    expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "F6 leads to the list again")

    # 搜索 → 搜索电视剧, the name, Enter.
    choose_command(reader, "搜索电视剧")
    wait_for("the input box opens", lambda: reader.active_window_name() == "搜索")
    field = wait_for("the input box's field has the focus",
                     lambda: reader.find(lambda n: n.getRole() == pyatspi.ROLE_TEXT and
                                         n.getState().contains(pyatspi.STATE_FOCUSED)))
    check(field[0].name == PROMPT, f"the field is labelled by its prompt ({field[0].name!r})")
    subprocess.run(["xdotool", "type", "--delay", "60", "24"], check=True)
    wait_for("the name is typed", lambda: field[0].queryText().getText(0, -1) == "24")
    press("Return")
    rows = wait_for("the search fills the list", lambda: reader.playlist().queryTable().nRows >= 24, limit=30)
    expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "after the search the list has the focus")
    check(reader.playlist().queryTable().nSelectedRows == 0, "no entry is selected after the search")

    # Down, Enter plays the first episode; the focus stays in the list.
    press("Down", "Return")
    wait_for("the first episode's title becomes the caption",
             lambda: xdotool("getwindowname", main_window) == "24小时 第1集")
    wait_for("the player is named after the episode", lambda: reader.named("24小时 第1集"))
    wait_for("the movie's area is named", lambda: reader.named("影片：24小时 第1集"), limit=30)
    time.sleep(1)
    expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the focus stays in the list while the episode plays")
    press("F6")
    expect_focus(reader, "24小时 第1集", None, "F6 leads to the main window while the episode plays")

    # Tab enters the player; there the page keeps Esc, and F6 still leads out of it.
    press("Tab")
    wait_for("Tab puts the focus into the player", lambda: any(
        role not in ("filler", "table", "table cell") for role, _ in reader.focused()))
    press("Escape")
    time.sleep(1)
    check(program.poll() is None, "Esc in the player does not close the main window")
    press("F6")
    expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "F6 leads from the player to the list")

    # An episode that cannot be loaded: its message is in a polite live region.
    program.stdin.write(b"stop the site\n")
    program.stdin.flush()
    wait_for("the site is stopped", lambda: read_line(program) == "site stopped", limit=30)
    press("Down", "Return")
    wait_for("the second episode's title becomes the caption",
             lambda: xdotool("getwindowname", main_window) == "24小时 第2集")
    status = wait_for("the failure is told in a live region", lambda: reader.find(
        lambda n: n.getRole() == pyatspi.ROLE_STATUS_BAR and "无法连接到视频服务器" in n.name + "".join(
            n.getChildAtIndex(i).name for i in range(n.childCount)) or (
            n.getRole() == pyatspi.ROLE_STATUS_BAR and n.queryText().getText(0, -1).find("无法连接") >= 0)), limit=30)
    attributes = status[0].getAttributes()
    check(any(a in attributes for a in ("live:polite", "container-live:polite")),
          f"the live region is polite ({attributes})")
    expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the focus stays in the list after the failure")

    # A search that finds nothing: the message box is an alert; Enter answers it and the list has the focus again.
    choose_command(reader, "搜索电视剧")
    wait_for("the input box opens again", lambda: reader.active_window_name() == "搜索")
    field = wait_for("the field has the focus", lambda: reader.find(
        lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.getState().contains(pyatspi.STATE_FOCUSED)))
    subprocess.run(["xdotool", "type", "--delay", "60", "zzz"], check=True)
    wait_for("the name is typed", lambda: field[0].queryText().getText(0, -1) == "zzz")
    press("Return")
    alert = wait_for("the not-found box shows as an alert",
                     lambda: [w for w in reader.windows() if w.getRole() == pyatspi.ROLE_ALERT], limit=30)
    check(alert[0].name == "信息：" and alert[0].description == "对不起，没有找到此电视剧",
          f"the alert has the caption and the message ({alert[0].name!r}, {alert[0].description!r})")
    press("Return")
    expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "after the not-found box the list has the focus")

    # The input box cancelled with Esc: the focus comes back to the list.
    choose_command(reader, "搜索电视剧")
    wait_for("the input box opens once more", lambda: reader.active_window_name() == "搜索")
    press("Escape")
    expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "after the cancelled input box the list has the focus")

    # The mobile window: Esc closes it and the focus comes back to the list. Then, typed at once as a quick typist
    # does, F6 and Esc: Esc reaches the main window, however long the window manager takes to activate it, and
    # ends the program.
    choose_command(reader, "手机视频下载")
    wait_for("the mobile window opens", lambda: reader.active_window_name() == "翎岫手机视频下载")
    press("Escape")
    expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "after the mobile window the list has the focus")
    subprocess.run(["xdotool", "key", "--delay", "100", "F6", "Escape"], check=True)
    print("keys: F6 Escape, at once", flush=True)
    try:
        code = program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise WalkFailed(f"F6 and Esc at once did not end the program: {reader.describe()}")
    check(code == 0, f"Esc in the main window ended the program with {code}")


def end_cleanly_on_signals():
    """Makes a signal that ends the test (a time limit's, a closed terminal's, Ctrl+C) run its cleanup first."""
    def end(number, _frame):
        raise SystemExit(128 + number)
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, end)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    end_cleanly_on_signals()
    environment = dict(os.environ)
    environment.pop("NO_AT_BRIDGE", None)
    # The accessibility bridge, which the walk needs and the other GUI tests leave off, keeps what it registered until
    # the process ends, allocated through GLib, where the leak checker's stacks stop: the other tests check for leaks.
    if "ASAN_OPTIONS" in environment:
        environment["ASAN_OPTIONS"] += ":detect_leaks=0"
    environment["LANG"] = environment.get("LANG") or "C.UTF-8"
    program = subprocess.Popen([sys.argv[1]], env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               bufsize=0)  # unbuffered: select sees every line not yet read
    reader = Reader(program.pid)
    try:
        walk(program, reader)
    except WalkFailed as failure:
        print("FAIL:", failure, file=sys.stderr, flush=True)
        return 1
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    print("PASS: the whole walk by keys, as a screen reader sees it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
