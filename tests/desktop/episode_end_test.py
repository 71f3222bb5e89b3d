#!/usr/bin/python3
"""Episodes that end, as someone watching a series fullscreen meets them: the episode's length and where it stands
on the media control, the picture and the sound stopping at its last frame, the next episode starting by itself
with the screen still filled, and Esc staying on the episode that ended. Each is checked on the screen, in the
sound and on the session bus.

Run it like watching_test.py: on an X display with a window manager and a D-Bus session of its own. PROGRAM is a
build of the program pointed at a sample site of its own whose movies play a tone.

Usage: episode_end_test.py PROGRAM
"""

import os
import re
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import watching_test as watching  # noqa: E402  (first: it sets the toolkit's backend for this script)
import commands_test as commands  # noqa: E402
import keyboard_walk_test as walk  # noqa: E402
from keyboard_walk_test import check, press, wait_for, xdotool  # noqa: E402
from watching_test import episode_caption, mpris_property, status_is  # noqa: E402

EPISODE_SECONDS = 8
# How long the next episode is announced before it plays.
NOTICE_SECONDS = 5
# How long an episode may take to play to its end: a busy machine shows its frames more slowly than their rate.
PLAYING_LIMIT = 3 * EPISODE_SECONDS + 10


def microseconds(text):
    found = re.search(r"int64 (-?\d+)", text)
    return int(found.group(1)) if found else None


def length(ours):
    return microseconds(re.search(r"'mpris:length': <[^>]*>", mpris_property(ours, "Metadata")).group(0)) \
        if "mpris:length" in mpris_property(ours, "Metadata") else None


def position(ours):
    return microseconds(mpris_property(ours, "Position"))


def episode_end(program, reader, sound):
    main_window, ours = commands.start_episode(program, reader, sound, 1)
    # The episode began as long ago as its position says: seeing and hearing it start took the test some time.
    started = time.monotonic() - position(ours) / 1_000_000

    # The desktop's controls can show the episode's progress: its length, and a position that moves on with it.
    check(length(ours) == EPISODE_SECONDS * 1_000_000, f"the media control gives the episode's length ({length(ours)})")
    first = position(ours)
    time.sleep(1)
    moved = position(ours) - first
    check(700_000 <= moved <= 1_500_000, f"the position moves on as the episode plays ({moved} µs in 1 s)")

    width, height = watching.screen_size()
    press("F11")
    wait_for("F11: the main window covers the screen", lambda: watching.geometry(main_window) == (0, 0, width, height))

    # The episode ends at its last frame: nothing more is heard, the picture stands, the control says where it
    # stopped; then the next episode starts by itself, the screen still filled.
    wait_for("the episode ends: the media control says it stopped", status_is(ours, "Stopped"),
             limit=PLAYING_LIMIT)
    ended = time.monotonic()
    check(ended - started >= EPISODE_SECONDS - 2, f"it ended no sooner than its length ({ended - started:.1f} s)")
    check(xdotool("getwindowname", main_window) == episode_caption(1), "the caption still names the episode")
    check(position(ours) == EPISODE_SECONDS * 1_000_000, f"the position is the episode's end ({position(ours)})")
    # The sound of the last frames comes out after them, as late as the emulator's sound runs behind its picture.
    wait_for("after its last frame the sound dies away", lambda: watching.silent(sound), limit=4)
    check(not watching.picture_moves(main_window, 1), "the last frame stands")
    print(f"checked {time.monotonic() - ended:.1f} s after the end", flush=True)
    wait_for("the next episode follows by itself",
             lambda: xdotool("getwindowname", main_window) == episode_caption(2), limit=NOTICE_SECONDS + 5)
    check(time.monotonic() - ended >= NOTICE_SECONDS - 2, "after the notice, not at once")
    wait_for("it plays", status_is(ours, "Playing"), limit=40)
    check(watching.geometry(main_window) == (0, 0, width, height), "the screen is still filled")
    wait_for("the next episode moves on the screen", lambda: watching.picture_moves(main_window), limit=6)
    watching.wait_to_hear("the next episode is heard", sound)

    # Esc while the next is announced stays on the episode that ended, fullscreen; a second Esc leaves fullscreen.
    wait_for("the second episode ends", status_is(ours, "Stopped"), limit=PLAYING_LIMIT)
    press("Escape")
    time.sleep(NOTICE_SECONDS + 3)
    check(xdotool("getwindowname", main_window) == episode_caption(2), "Esc: the episode that ended stays")
    check(watching.geometry(main_window) == (0, 0, width, height), "Esc: the screen stays filled")
    check(watching.silent(sound), "Esc: nothing plays")
    press("Escape")
    wait_for("the second Esc leaves fullscreen", lambda: watching.geometry(main_window) != (0, 0, width, height))
    wait_for("the playlist shows again", lambda: reader.playlist() is not None)
    check(watching.selected_row(reader) == 1, "the list's selection followed the episode that played by itself")

    # N goes on from there, as ever.
    press("n")
    wait_for("N plays the next", lambda: xdotool("getwindowname", main_window) == episode_caption(3))
    wait_for("it plays", status_is(ours, "Playing"), limit=40)
    watching.wait_to_hear("it is heard", sound)


if __name__ == "__main__":
    sys.exit(watching.run_with_sound(episode_end, "episodes end, and the next follows by itself", "--episode-seconds",
                                     str(EPISODE_SECONDS)))
