#!/usr/bin/python3
"""The player's commands where they meet each other and the program's other windows, as a user and another program
on the session bus make them: Space in the list, playerctl's commands, a burst of play/pause from a client, F11 and
Raise with the mobile
window open, F10 after it closed, the session ending with it open, and the session bus going away while an episode
plays. Each is checked on the screen, in the sound and on the session bus.

Run it like watching_test.py: on an X display with a window manager and a D-Bus session of its own. PROGRAM is a
build of the program pointed at a sample site of its own whose movies play a tone.

Usage: commands_test.py PROGRAM
"""

import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import watching_test as watching  # noqa: E402  (first: it sets the toolkit's backend for this script)
import keyboard_walk_test as walk  # noqa: E402
from keyboard_walk_test import MAIN_CAPTION, PLAYLIST, WalkFailed, check, press, wait_for, xdotool  # noqa: E402
from watching_test import (MPRIS_PREFIX, PLAYER_INTERFACE, episode_caption, mpris, mpris_property,  # noqa: E402
                           program_environment, status_is)

from gi.repository import Gio, GLib  # noqa: E402

MOBILE = "翎岫手机视频下载"


def start_episode(program, reader, sound, row):
    """Searches by keys and plays the episode in the row given with Down and Enter, as a user does; gives the main
    window's id and the media control's bus name."""
    walk.describe = reader.describe
    main_window = wait_for("the main window shows", lambda: walk.window_id(program.pid, "^" + MAIN_CAPTION))
    wait_for("the playlist shows", lambda: walk.window_id(program.pid, "^" + PLAYLIST + "$"))
    wait_for("the program is on the accessibility bus", reader.application)
    wait_for("a window of the program is active", reader.active_window_name)
    ours = wait_for("the media control is on the session bus", lambda: [
        n for n in watching.media_players() if n.startswith(MPRIS_PREFIX + "series_player.")])[0]
    if reader.active_window_name() != PLAYLIST:
        press("F6")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the list has the focus")
    walk.choose_command(reader, "搜索电视剧")
    wait_for("the input box opens", lambda: reader.active_window_name() == "搜索")
    field = wait_for("the input box's field has the focus", lambda: reader.find(
        lambda n: n.getRole() == walk.pyatspi.ROLE_TEXT and n.getState().contains(walk.pyatspi.STATE_FOCUSED)))
    field[0].queryEditableText().setTextContents(watching.SERIES)
    wait_for("the name is in the field", lambda: field[0].queryText().getText(0, -1) == watching.SERIES)
    press("Return")
    wait_for("the search fills the list", lambda: reader.playlist().queryTable().nRows >= 41, limit=30)
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "after the search the list has the focus")
    press(*(["Down"] * row), "Return")
    wait_for(f"episode {row} plays", lambda: xdotool("getwindowname", main_window) == episode_caption(row))
    wait_for("the media control says it plays", status_is(ours, "Playing"), limit=40)
    wait_for("the movie moves on the screen", lambda: watching.picture_moves(main_window), limit=6)
    watching.wait_to_hear("the movie is heard", sound)
    return main_window, ours


def expect_paused(main_window, ours, sound, what):
    wait_for(f"{what}: the media control says it is paused", status_is(ours, "Paused"))
    wait_for(f"{what}: the picture stands still", lambda: not watching.picture_moves(main_window), limit=6)
    wait_for(f"{what}: nothing is heard", lambda: watching.silent(sound))


def expect_playing(main_window, ours, sound, what):
    wait_for(f"{what}: the media control says it plays", status_is(ours, "Playing"))
    wait_for(f"{what}: the picture moves", lambda: watching.picture_moves(main_window), limit=6)
    watching.wait_to_hear(f"{what}: the movie is heard", sound)


def play_pause_burst(name, count):
    """PlayPause as fast as a client's loop sends it, over one connection, without waiting for the answers before
    the next call; returns once every call has been answered."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    loop = GLib.MainLoop()
    answered = [0]

    def answer(connection, result):
        connection.call_finish(result)
        answered[0] += 1
        if answered[0] == count:
            loop.quit()
    for _ in range(count):
        bus.call(name, "/org/mpris/MediaPlayer2", PLAYER_INTERFACE, "PlayPause", None, None, Gio.DBusCallFlags.NONE,
                 60000, None, answer)
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    check(answered[0] == count, f"each of the {count} PlayPause calls is answered ({answered[0]})")


def commands(program, reader, sound):
    main_window, ours = start_episode(program, reader, sound, 3)
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the focus stays in the list while it plays")

    # Space in the list pauses and goes on, as it does in the main window; it does not play the row again.
    press("space")
    expect_paused(main_window, ours, sound, "Space in the list")
    check("true" in mpris_property(ours, "CanPause") and "true" in mpris_property(ours, "CanPlay"),
          "while paused the media control can play and pause")
    press("space")
    expect_playing(main_window, ours, sound, "Space in the list again")
    check(xdotool("getwindowname", main_window) == episode_caption(3), "the same episode plays on")

    # playerctl, what desktop key bindings run: every command of its own while playing and while paused, and
    # --follow printing the title of each episode as N and P change it.
    def playerctl(*arguments):
        result = subprocess.run(["playerctl", "--player=series_player", *arguments], capture_output=True, text=True,
                                timeout=20)
        check(result.returncode == 0, f"playerctl {' '.join(arguments)}: {result.stderr.strip() or 'done'}")
        return result.stdout.strip()
    check(playerctl("status") == "Playing", "playerctl finds the player playing")
    check(episode_caption(3) in playerctl("metadata"), "playerctl reads the episode's title while it plays")
    playerctl("play-pause")
    expect_paused(main_window, ours, sound, "playerctl play-pause")
    check(episode_caption(3) in playerctl("metadata", "title"), "playerctl reads the title while paused")
    playerctl("play")
    expect_playing(main_window, ours, sound, "playerctl play")
    playerctl("pause")
    expect_paused(main_window, ours, sound, "playerctl pause")
    playerctl("play-pause")
    expect_playing(main_window, ours, sound, "playerctl play-pause again")
    playerctl("stop")
    expect_paused(main_window, ours, sound, "playerctl stop (a pause: the episode waits where it stood)")
    playerctl("play")
    expect_playing(main_window, ours, sound, "playerctl play after stop")
    follow = subprocess.Popen(["playerctl", "--player=series_player", "--follow", "metadata", "--format",
                               "{{title}}"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        time.sleep(1)
        playerctl("next")
        wait_for("playerctl next plays the next episode",
                 lambda: xdotool("getwindowname", main_window) == episode_caption(4))
        press("p")
        wait_for("P plays the episode before", lambda: xdotool("getwindowname", main_window) == episode_caption(3))
        playerctl("previous")
        wait_for("playerctl previous plays the one before",
                 lambda: xdotool("getwindowname", main_window) == episode_caption(2))
        press("n")
        wait_for("N plays the next", lambda: xdotool("getwindowname", main_window) == episode_caption(3))
        wait_for("it plays", status_is(ours, "Playing"), limit=40)
        time.sleep(1)
    finally:
        follow.terminate()
        followed, _ = follow.communicate(timeout=10)
    titles = [line for line in followed.split("\n") if line]
    changes = [title for i, title in enumerate(titles) if i == 0 or titles[i - 1] != title]
    # The title playing first, then each episode once: none comes back for a moment as the next is handed over.
    check(changes == [episode_caption(n) for n in (3, 4, 3, 2, 3)],
          f"playerctl --follow prints each episode's title once as it changes ({changes})")

    # A burst of play/pause (a stuck key, a client's loop), then Pause and Play: what the control says is what is
    # seen and heard.
    play_pause_burst(ours, 3000)
    mpris(ours, PLAYER_INTERFACE + ".Pause")
    expect_paused(main_window, ours, sound, "Pause after the burst")
    mpris(ours, PLAYER_INTERFACE + ".Play")
    expect_playing(main_window, ours, sound, "Play after the burst")
    play_pause_burst(ours, 1001)
    expect_paused(main_window, ours, sound, "an odd burst")
    mpris(ours, PLAYER_INTERFACE + ".PlayPause")
    expect_playing(main_window, ours, sound, "PlayPause after the odd burst")

    # The mobile window opened by keys and closed with Esc; F10 typed right after, as a quick typist does, opens the
    # menu, however long the window manager takes to activate the playlist again.
    walk.choose_command(reader, "手机视频下载")
    wait_for("the mobile window opens", lambda: reader.active_window_name() == MOBILE)
    subprocess.run(["xdotool", "key", "--delay", "100", "Escape", "F10"], check=True)
    print("keys: Escape F10, at once", flush=True)
    try:
        wait_for("F10 after the mobile window closed opens the menu", lambda: reader.find(
            lambda n: n.getRole() == walk.pyatspi.ROLE_MENU_ITEM and n.name == "搜索电视剧" and
            n.getState().contains(walk.pyatspi.STATE_SHOWING)), limit=5)
    finally:
        press("Escape")
    # Esc closes the menu and the list takes the keys again: the arrows move its selection.
    wait_for("Esc closes the menu: the playlist is active", lambda: reader.active_window_name() == PLAYLIST and not
             reader.find(lambda n: n.getRole() == walk.pyatspi.ROLE_MENU_ITEM and
                         n.getState().contains(walk.pyatspi.STATE_SHOWING)))
    row = watching.selected_row(reader)
    press("Down")
    wait_for("after the menu, Down moves the list's selection", lambda: watching.selected_row(reader) == row + 1)
    press("Up")
    wait_for("and Up moves it back", lambda: watching.selected_row(reader) == row)

    # The mobile window open: F11 in the list does not fill the screen over it, and Esc still closes it; Raise brings
    # it forward, not the main window it holds.
    before = watching.geometry(main_window)
    walk.choose_command(reader, "手机视频下载")
    wait_for("the mobile window opens", lambda: reader.active_window_name() == MOBILE)
    # The playlist stays usable beside it: a click on the list, where no key leads.
    playlist = walk.window_id(program.pid, "^" + PLAYLIST + "$")
    _, _, list_width, list_height = watching.geometry(playlist)
    subprocess.run(["xdotool", "mousemove", "--window", playlist, "0", str(list_height // 2), "mousemove",
                    "--window", playlist, str(list_width // 2), str(list_height // 2), "click", "1"], check=True)
    try:
        walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "a click leads to the list beside the mobile window")
        in_list = True
    except WalkFailed:
        # mutter keeps a modal window active over the windows of its program: no key reaches the list then.
        check(reader.active_window_name() == MOBILE, "the window manager keeps the mobile window active")
        in_list = False
    if in_list:
        press("F11")
        time.sleep(1.5)
        check(watching.geometry(main_window) == before,
              "F11 with the mobile window open leaves the main window as it is")
    mpris(ours, "org.mpris.MediaPlayer2.Raise")
    wait_for("Raise brings the mobile window forward, active", lambda: reader.active_window_name() == MOBILE)
    press("Escape")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "Esc closes the mobile window, the list has the focus")
    check(program.poll() is None, "the program runs on")
    # The window manager lets the mobile window go: the playlist stays where it is docked, with no fight over its
    # place.
    places = []
    for _ in range(10):
        places.append(watching.geometry(playlist))
        time.sleep(0.2)
    check(len(set(places)) == 1, f"the playlist stays still after the mobile window has gone ({sorted(set(places))})")

    # Once it has closed, F11 fills the screen again, and Esc leads back.
    press("F11")
    width, height = watching.screen_size()
    wait_for("F11: the main window covers the screen", lambda: watching.geometry(main_window) == (0, 0, width, height))
    press("Escape")
    wait_for("Esc: the main window is back", lambda: watching.geometry(main_window) == before)

    # The session ends with the mobile window open: the program ends in order, with 0.
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the list has the focus again")
    walk.choose_command(reader, "手机视频下载")
    wait_for("the mobile window opens again", lambda: reader.active_window_name() == MOBILE)
    program.send_signal(signal.SIGTERM)
    print("SIGTERM sent, the mobile window open", flush=True)
    try:
        code = program.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise WalkFailed("SIGTERM with the mobile window open did not end the program within 15 s")
    check(code == 0, f"SIGTERM with the mobile window open ended the program with {code}")


class SessionBus:
    """A session bus of its own, which the test ends while the program is connected to it."""

    def __init__(self):
        self.process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, text=True, preexec_fn=watching.end_with_parent)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            self.stop()
            raise WalkFailed("the session bus did not start")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def bus_goes_away(program_path, sound):
    """The session bus ends while an episode plays: the program goes on, and its keys still work."""
    bus = SessionBus()
    program = None
    try:
        environment = program_environment(sound)
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        environment["NO_AT_BRIDGE"] = "1"  # the screen reader's bus is the test's own session's, not this one
        program = subprocess.Popen([program_path, "--with-sound"], env=environment, stdin=subprocess.DEVNULL)
        main_window = wait_for("the main window shows", lambda: walk.window_id(program.pid, "^" + MAIN_CAPTION))
        playlist = wait_for("the playlist shows", lambda: walk.window_id(program.pid, "^" + PLAYLIST + "$"))

        def names():
            found = subprocess.run(["gdbus", "call", "--address", bus.address, "--dest", "org.freedesktop.DBus",
                                    "--object-path", "/org/freedesktop/DBus", "--method",
                                    "org.freedesktop.DBus.ListNames"], capture_output=True, text=True)
            return found.stdout
        wait_for("the media control is on the program's bus", lambda: MPRIS_PREFIX + "series_player." in names())
        wait_for("a window of the program is active", lambda: xdotool("getactivewindow") in (main_window, playlist))
        if xdotool("getactivewindow") != playlist:
            press("F6")
        wait_for("the playlist is active", lambda: xdotool("getactivewindow") == playlist)
        press("F10", "Return")  # 搜索电视剧
        wait_for("the input box opens", lambda: walk.window_id(program.pid, "^搜索$"))
        subprocess.run(["xdotool", "type", "--delay", "60", "24"], check=True)
        press("Return")
        time.sleep(3)
        press("Down", "Return")
        wait_for("the first episode plays", lambda: xdotool("getwindowname", main_window) == "24小时 第1集", limit=30)
        watching.wait_to_hear("the episode is heard", sound)
        bus.stop()
        print("the session bus has ended", flush=True)
        time.sleep(2)
        check(program.poll() is None, f"the program goes on without its session bus ({program.poll()})")
        press("n")
        wait_for("N still plays the next episode", lambda: xdotool("getwindowname", main_window) == "24小时 第2集")
        watching.wait_to_hear("the next episode is heard", sound)
        check(program.poll() is None, "the program still runs")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        bus.stop()


def commands_then_bus_goes_away(program, reader, sound):
    commands(program, reader, sound)
    bus_goes_away(sys.argv[1], sound)


if __name__ == "__main__":
    sys.exit(watching.run_with_sound(commands_then_bus_goes_away,
                                     "the player's commands with each other, the mobile window and the session bus"))
