#!/usr/bin/python3
"""Watching a series as a user does, by keys and from the desktop's media control, checked on the screen, in the
sound and on the session bus.

Run it like keyboard_walk_test.py: on an X display with a window manager and a D-Bus session of its own. It starts a
sound server of its own (PulseAudio with a null sink, whose recording tells what is heard) and PROGRAM, a build of
the program pointed at a sample site of its own whose movies play a tone, and presses only keys: the search, an
episode, N and P across the row between two shows, F11 and Esc, Space; then it drives the media control with
gdbus: PlayPause, Next, Raise, Quit.

Usage: watching_test.py PROGRAM
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The program's windows are read where the X server holds them, under XWayland too: this script's own toolkit talks
# to the X server, whatever the program's does.
PROGRAM_GDK_BACKEND = os.environ.get("GDK_BACKEND")
os.environ["GDK_BACKEND"] = "x11"

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import keyboard_walk_test as walk  # noqa: E402
from keyboard_walk_test import MAIN_CAPTION, PLAYLIST, WalkFailed, check, press, wait_for, xdotool  # noqa: E402

import gi  # noqa: E402

gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11  # noqa: E402

SERIES = "天龙八部"
MPRIS_PREFIX = "org.mpris.MediaPlayer2."
PLAYER_INTERFACE = "org.mpris.MediaPlayer2.Player"
PR_SET_PDEATHSIG = 1  # prctl(2)
# The seconds the player gives a movie to show its first frame before it takes the emulator for stuck.
START_LIMIT = 30


def end_with_parent():
    """Run in a child before it starts its program: the kernel ends the child when this test ends, on any path,
    a crash included, in which the test's own cleanup never runs."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class SoundServer:
    """PulseAudio with a null sink in a folder of its own; what it plays is recorded from the sink's monitor."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="watching-sound-")
        self.address = f"unix:{self.folder}/native"
        environment = dict(os.environ, HOME=self.folder, XDG_RUNTIME_DIR=self.folder, XDG_CONFIG_HOME=self.folder)
        environment.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.process = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disable-shm=yes", "--use-pid-file=no",
             "--system=false", "-L", f"module-native-protocol-unix socket={self.folder}/native auth-anonymous=1",
             "-L", "module-null-sink sink_name=recorder", "-L", "module-always-sink"],
            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=end_with_parent)
        try:
            wait_for("the sound server answers", lambda: subprocess.run(
                ["pactl", f"--server={self.address}", "info"], capture_output=True).returncode == 0)
        except BaseException:
            self.stop()
            raise

    def peak(self, seconds):
        """The largest absolute sample of what the sink plays over the time given, from the first sample on."""
        recorder = subprocess.Popen(
            ["parec", f"--server={self.address}", "--device=recorder.monitor", "--raw", "--format=s16le",
             "--rate=22050", "--channels=1", "--latency-msec=50"], stdout=subprocess.PIPE)
        samples = b""
        try:
            # The sink sends its first samples at its next wake-up.
            first = time.monotonic()
            while len(samples) < 2 * 22050 * seconds and time.monotonic() - first < seconds + 5:
                samples += os.read(recorder.stdout.fileno(), 8192)
        finally:
            recorder.kill()
            recorder.wait()
        values = memoryview(samples[:len(samples) // 2 * 2]).cast("h")
        return max((abs(v) for v in values), default=0)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def heard(sound):
    return sound.peak(1.5) > 2000


def wait_to_hear(what, sound):
    """Waits for the movie to be heard; when it is not, says whether it came later, which tells a late sound from
    none."""
    try:
        # As long as the player gives a movie's start, and its sound a moment more.
        wait_for(what, lambda: heard(sound), limit=START_LIMIT + 5)
    except WalkFailed as failure:
        since = time.monotonic()
        while time.monotonic() - since < 30:
            if heard(sound):
                raise WalkFailed(f"{failure} (heard {time.monotonic() - since:.0f} s later)") from None
        raise WalkFailed(f"{failure} (not heard in 30 s more either)") from None


def silent(sound):
    return sound.peak(1.5) < 300


def window_pixels(xid):
    """The pixels of the window as the X server holds them."""
    display = Gdk.Display.get_default()
    window = GdkX11.X11Window.foreign_new_for_display(display, int(xid))
    width, height = window.get_width(), window.get_height()
    pixbuf = Gdk.pixbuf_get_from_window(window, 0, 0, width, height)
    return pixbuf.get_pixels() if pixbuf is not None else b""


def picture_moves(xid, seconds=1.5):
    first = window_pixels(xid)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        time.sleep(0.2)
        if window_pixels(xid) != first:
            return True
    return False


def geometry(xid):
    """(x, y, width, height) of the window on the screen, its frame left out."""
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", xid).split("\n"):
        if "=" in line:
            name, value = line.split("=", 1)
            values[name] = int(value)
    return values.get("X"), values.get("Y"), values.get("WIDTH"), values.get("HEIGHT")


def viewable(xid):
    result = subprocess.run(["xwininfo", "-id", xid], capture_output=True, text=True)
    return "IsViewable" in result.stdout


def screen_size():
    width, height = xdotool("getdisplaygeometry").split()
    return int(width), int(height)


def bus_names():
    result = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames"],
                            capture_output=True, text=True)
    return [name.strip(" '") for name in result.stdout.strip("()[],\n").split(",")]


def media_players():
    return [name for name in bus_names() if name.startswith(MPRIS_PREFIX)]


def mpris(name, method, *arguments):
    result = subprocess.run(["gdbus", "call", "--session", "--dest", name, "--object-path", "/org/mpris/MediaPlayer2",
                             "--method", method, *arguments], capture_output=True, text=True, timeout=20)
    if result.returncode != 0:
        raise WalkFailed(f"{method}: {result.stderr.strip()}")
    return result.stdout


def mpris_property(name, prop):
    return mpris(name, "org.freedesktop.DBus.Properties.Get", PLAYER_INTERFACE, prop)


def status_is(name, status):
    return lambda: f"'{status}'" in mpris_property(name, "PlaybackStatus")


def selected_row(reader):
    table = reader.playlist().queryTable()
    rows = table.getSelectedRows()
    return rows[0] if rows else None


def episode_caption(number):
    return f"{SERIES} 第{number}集"


def choose_from_context_menu(reader, xid, label):
    """A right-click on the movie, then Up from the menu's end until the entry is chosen, and Enter."""
    _, _, width, height = geometry(xid)
    subprocess.run(["xdotool", "mousemove", "--window", xid, str(width // 2), str(height // 2), "click", "3"],
                   check=True)
    print("right-click on the movie", flush=True)

    def chosen():
        """The name of the menu's entry that Up came to, None before the first."""
        found = reader.find(lambda n: n.getRole() == walk.pyatspi.ROLE_MENU_ITEM and
                            n.getState().contains(walk.pyatspi.STATE_SHOWING) and
                            (n.getState().contains(walk.pyatspi.STATE_SELECTED) or
                             n.getState().contains(walk.pyatspi.STATE_FOCUSED)))
        return found[0].name if found else None

    def moved_on_from(name):
        now = chosen()
        return now if now not in (None, name) else None

    wait_for(f"the context menu offers {label}", lambda: reader.find(
        lambda n: n.getRole() == walk.pyatspi.ROLE_MENU_ITEM and n.name == label and
        n.getState().contains(walk.pyatspi.STATE_SHOWING)))
    # Each Up is waited for until the menu has moved on: a busy machine shows it late, and Enter on an entry read
    # before the menu came to the next would choose that next one.
    before = chosen()
    for _ in range(6):
        press("Up")
        now = wait_for(f"the context menu moves on from {before}", lambda: moved_on_from(before))
        if now == label:
            press("Return")
            return
        before = now
    raise WalkFailed(f"the context menu does not come to {label}: {reader.describe()}")


def watch(program, reader, sound):
    walk.describe = reader.describe
    main_window = wait_for("the main window shows", lambda: walk.window_id(program.pid, "^" + MAIN_CAPTION))
    playlist = wait_for("the playlist shows", lambda: walk.window_id(program.pid, "^" + PLAYLIST + "$"))
    wait_for("the program is on the accessibility bus", reader.application)
    wait_for("a window of the program is active", reader.active_window_name)
    ours = wait_for("the media control is on the session bus", lambda: [
        n for n in media_players() if n.startswith(MPRIS_PREFIX + "series_player.")])[0]

    if reader.active_window_name() != PLAYLIST:
        press("F6")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the list has the focus")
    walk.choose_command(reader, "搜索电视剧")
    wait_for("the input box opens", lambda: reader.active_window_name() == "搜索")
    field = wait_for("the input box's field has the focus", lambda: reader.find(
        lambda n: n.getRole() == walk.pyatspi.ROLE_TEXT and n.getState().contains(walk.pyatspi.STATE_FOCUSED)))
    # A Chinese name comes from an input method, not from keys: written as one does, through the field's text.
    field[0].queryEditableText().setTextContents(SERIES)
    wait_for("the name is in the field", lambda: field[0].queryText().getText(0, -1) == SERIES)
    press("Return")
    # Two shows of 20 episodes, a row between them.
    wait_for("the search fills the list", lambda: reader.playlist().queryTable().nRows >= 41, limit=30)
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "after the search the list has the focus")
    press(*(["Down"] * 20), "Return")
    wait_for("the last episode of the first show plays",
             lambda: xdotool("getwindowname", main_window) == episode_caption(20))
    wait_for("the media control says it plays", status_is(ours, "Playing"), limit=40)
    wait_for("the movie moves on the screen", lambda: picture_moves(main_window), limit=6)
    wait_to_hear("the movie is heard", sound)

    # N and P: across the row between the shows, the selection following.
    press("n")
    wait_for("N plays the first episode of the next show",
             lambda: xdotool("getwindowname", main_window) == episode_caption(21))
    check(selected_row(reader) == 21, f"the list selects the row playing ({selected_row(reader)})")
    press("p")
    wait_for("P plays the episode before", lambda: xdotool("getwindowname", main_window) == episode_caption(20))
    check(selected_row(reader) == 19, f"the list selects the row playing ({selected_row(reader)})")
    wait_for("the episode plays again", status_is(ours, "Playing"), limit=40)

    # F11 from the list: the player fills the screen, the playlist is out of sight; Esc brings both back.
    before_main, before_playlist = geometry(main_window), geometry(playlist)
    press("F11")
    width, height = screen_size()
    wait_for("F11: the main window covers the screen",
             lambda: geometry(main_window) == (0, 0, width, height))
    wait_for("the playlist is out of sight", lambda: not viewable(playlist))
    check(program.poll() is None, "the program runs on")
    wait_for("the episode plays on, filling the screen", lambda: picture_moves(main_window), limit=6)
    check(xdotool("getwindowname", main_window) == episode_caption(20), "the caption stays")
    press("Escape")
    wait_for("Esc: the main window is back where it was", lambda: geometry(main_window) == before_main)
    wait_for("the playlist is docked again where it was",
             lambda: viewable(playlist) and geometry(playlist) == before_playlist)
    check(program.poll() is None, "Esc in fullscreen does not end the program")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the list has the focus again")
    wait_for("the episode still plays", lambda: picture_moves(main_window), limit=6)

    # Each way to pause and go on, with the same checks: what the media control says is seen and heard. Space
    # first, in the main window while the player does not have the focus; the context menu's clicks then focus the
    # player, where the media keys are still the program's.
    def pause_and_go_on(what, pause, resume):
        pause()
        wait_for(f"{what} pauses", status_is(ours, "Paused"))
        # The page carries the pause out a moment after the order.
        wait_for(f"{what}: the picture stands still", lambda: not picture_moves(main_window), limit=6)
        wait_for(f"{what}: nothing is heard", lambda: silent(sound))
        check("true" in mpris_property(ours, "CanPlay") and "true" in mpris_property(ours, "CanPause"),
              f"{what}: while paused the media control can play and pause")
        resume()
        wait_for(f"{what} goes on", status_is(ours, "Playing"))
        wait_for(f"{what}: the picture moves again", lambda: picture_moves(main_window), limit=6)
        wait_to_hear(f"{what}: the movie is heard again", sound)

    press("F6")
    walk.expect_focus(reader, episode_caption(20), None, "F6 leads to the main window")
    pause_and_go_on("Space in the main window", lambda: press("space"), lambda: press("space"))

    # The player's context menu, opened with a right-click on the movie: 全屏, then Esc.
    choose_from_context_menu(reader, main_window, "全屏")
    wait_for("全屏: the main window covers the screen", lambda: geometry(main_window) == (0, 0, width, height))
    wait_for("the playlist is out of sight", lambda: not viewable(playlist))
    press("Escape")
    wait_for("Esc: the main window is back", lambda: geometry(main_window) == before_main)
    wait_for("the playlist is docked again", lambda: viewable(playlist) and geometry(playlist) == before_playlist)

    ways = [
        ("the context menu", lambda: choose_from_context_menu(reader, main_window, "暂停"),
         lambda: choose_from_context_menu(reader, main_window, "继续播放")),
        ("the play/pause key", lambda: press("XF86AudioPlay"), lambda: press("XF86AudioPlay")),
        ("the media control's Pause and Play", lambda: mpris(ours, PLAYER_INTERFACE + ".Pause"),
         lambda: mpris(ours, PLAYER_INTERFACE + ".Play")),
    ]
    for what, pause, resume in ways:
        pause_and_go_on(what, pause, resume)
    check(reader.active_window_name() == episode_caption(20),
          f"the main window keeps the focus through its fullscreen ({reader.active_window_name()} is active)")

    # The keyboard's other media keys, the player still focused.
    press("XF86AudioPrev")
    wait_for("the previous key plays the episode before",
             lambda: xdotool("getwindowname", main_window) == episode_caption(19))
    press("XF86AudioNext")
    wait_for("the next key plays the next episode", lambda: xdotool("getwindowname", main_window) == episode_caption(20))
    wait_for("it plays", status_is(ours, "Playing"), limit=40)

    # The media control: the engine's own is gone; PlayPause, Next, and what the desktop is told.
    check(media_players() == [ours], f"the program's media control is the only one ({media_players()})")
    monitor = subprocess.Popen(["gdbus", "monitor", "--session", "--dest", ours], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    try:
        time.sleep(1)
        mpris(ours, PLAYER_INTERFACE + ".PlayPause")
        wait_for("PlayPause pauses", status_is(ours, "Paused"))
        wait_for("PlayPause silences the movie", lambda: silent(sound))
        mpris(ours, PLAYER_INTERFACE + ".PlayPause")
        wait_for("PlayPause goes on", status_is(ours, "Playing"))
        mpris(ours, PLAYER_INTERFACE + ".Next")
        wait_for("Next plays the next episode", lambda: xdotool("getwindowname", main_window) == episode_caption(21))
        wait_for("the metadata names it", lambda: episode_caption(21) in mpris_property(ours, "Metadata"))
        time.sleep(1)
    finally:
        monitor.send_signal(signal.SIGINT)
        try:
            told, _ = monitor.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            monitor.kill()
            told, _ = monitor.communicate()
    check("PropertiesChanged" in told and "'PlaybackStatus': <'Paused'>" in told and episode_caption(21) in told,
          "the desktop is told of the pause and of the next episode")

    # Raise from the list: the main window comes forward, and F6 typed at once is the main window's, leading back.
    press("F6")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "F6 leads to the list")
    mpris(ours, "org.mpris.MediaPlayer2.Raise")
    press("F6")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "after Raise, F6 leads from the main window to the list")
    mpris(ours, "org.mpris.MediaPlayer2.Quit")
    try:
        code = program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise WalkFailed("Quit did not end the program")
    check(code == 0, f"Quit ended the program with {code}")


def program_environment(sound):
    """The environment PROGRAM runs in: its sound to the test's server, on the accessibility bus, in the
    display backend it was given, leaks left unchecked (the accessibility bridge keeps what it registered)."""
    environment = dict(os.environ, PULSE_SERVER=sound.address)
    environment.pop("NO_AT_BRIDGE", None)
    environment.pop("GDK_BACKEND")
    if PROGRAM_GDK_BACKEND is not None:
        environment["GDK_BACKEND"] = PROGRAM_GDK_BACKEND
    if "ASAN_OPTIONS" in environment:
        environment["ASAN_OPTIONS"] += ":detect_leaks=0"
    environment["LANG"] = environment.get("LANG") or "C.UTF-8"
    return environment


def run_with_sound(walk_through, passed, *site_arguments, talks=False):
    """What each desktop test that watches with sound does from its command line: starts a sound server and the
    program (PROGRAM, the only argument, with site_arguments for its site), walks walk_through(program, reader,
    sound), and ends both on every way out; gives the exit code. With talks, the walk writes to the program's
    standard input (a line stops its site) and reads its output, and program.errors() gives the lines it has written
    to its standard error so far (copied to the test's own at the end)."""
    if len(sys.argv) != 2:
        print(sys.modules["__main__"].__doc__, file=sys.stderr)
        return 2
    walk.end_cleanly_on_signals()
    sound = None
    program = None
    errors = tempfile.NamedTemporaryFile(prefix="program-errors-") if talks else None
    try:
        sound = SoundServer()
        # Unless the walk talks to it, its site runs as long as it does: nothing on its standard input stops it.
        pipe = subprocess.PIPE if talks else None
        # Appended to, so that reading the file meanwhile moves nothing the program writes.
        error_output = open(errors.name, "ab") if errors else None
        try:
            program = subprocess.Popen([sys.argv[1], "--with-sound", *site_arguments], env=program_environment(sound),
                                       stdin=pipe if talks else subprocess.DEVNULL, stdout=pipe, stderr=error_output,
                                       bufsize=0)  # unbuffered: select sees every line not yet read
        finally:
            if error_output is not None:
                error_output.close()
        if errors is not None:
            program.errors = lambda: written(errors.name).splitlines()
        walk_through(program, walk.Reader(program.pid), sound)
    except WalkFailed as failure:
        print("FAIL:", failure, file=sys.stderr, flush=True)
        return 1
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        if sound is not None:
            sound.stop()
        if errors is not None:
            sys.stderr.write(written(errors.name))
            errors.close()
    print("PASS:", passed)
    return 0


def written(path):
    """All that has been written to the file, as text."""
    with open(path, "rb") as file:
        return file.read().decode(errors="replace")


if __name__ == "__main__":
    sys.exit(run_with_sound(watch, "a series watched by keys and from the media control"))
