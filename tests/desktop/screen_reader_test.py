#!/usr/bin/python3
"""What a blind user hears of the player from Orca, the desktop's screen reader, with the focus in the list.

Run it like keyboard_walk_test.py: on an X display with a window manager and a D-Bus session of its own. It starts
a sound server and a speech server of its own (speech-dispatcher, which with no synthesizer installed speaks
through its dummy output), Orca with preferences of its own and its debug log, which names every string it
speaks, and PROGRAM, a build of the program pointed at a sample site of its own. By keys only, as such a user
does, it searches, plays an episode and then one the site cannot serve, and requires Orca to have said that the
episode loads, that it plays, and why the other cannot be played, while the focus stays in the list.

Usage: screen_reader_test.py PROGRAM
"""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import tty

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import watching_test as watching  # noqa: E402  (first: it sets the toolkit's backend for this script)
import keyboard_walk_test as walk  # noqa: E402
from keyboard_walk_test import MAIN_CAPTION, PLAYLIST, WalkFailed, check, press, wait_for, xdotool  # noqa: E402

LOADING = "正在加载视频…"
PLAYING = "正在播放："
CANNOT_CONNECT = "无法连接到视频服务器"
MAIN_WINDOW_HINT = "Tab 键进入播放器，F6 键转到播放列表，F10 键打开菜单，Esc 键退出程序"
MAIN_CAPTION_NOW = "24小时 第2集"
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\[?\{")


def end(process):
    """Ends the process: asked to, then made to if it has not ended within 10 s."""
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class SpeechServer:
    """speech-dispatcher on a socket of its own, in the foreground, for as long as the test runs; it speaks to the
    sound server given."""

    def __init__(self, work, sound):
        self.socket = os.path.join(work, "speechd.sock")
        self.process = subprocess.Popen(["speech-dispatcher", "--run-single", "--timeout", "0", "--socket-path",
                                         self.socket, "--log-dir", work],
                                        env=dict(os.environ, PULSE_SERVER=sound.address), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        wait_for("the speech server listens", lambda: os.path.exists(self.socket) or self.process.poll() is not None)
        if self.process.poll() is not None:
            raise WalkFailed(f"the speech server ended with {self.process.returncode}")

    def stop(self):
        end(self.process)


class ScreenReader:
    """Orca, with preferences of its own; what it speaks is read from its debug log. The log is a terminal, which
    Orca writes line by line (a file it would write in blocks, the last lines only when it ends)."""

    def __init__(self, work, speech):
        # The terminal's other end stays open here until Orca has gone: closed, it would hang up on Orca.
        self.terminal, self.log = os.openpty()
        tty.setraw(self.log)
        self.lines = []
        self.stopping = threading.Event()
        self.reading = threading.Thread(target=self.read, daemon=True)
        self.reading.start()
        environment = dict(os.environ, SPEECHD_ADDRESS="unix_socket:" + speech.socket)
        self.process = subprocess.Popen(["orca", "--user-prefs", os.path.join(work, "orca"), "--debug-file",
                                         os.ttyname(self.log)], env=environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        wait_for("Orca runs", lambda: "Startup complete" in self.text(), limit=60)

    def read(self):
        """Takes in what Orca writes, as it writes it: a terminal not read would hold Orca up once full."""
        pending = b""
        while True:
            # Until told to stop and nothing more comes: a process Orca started may keep the terminal open.
            if not select.select([self.terminal], [], [], 0.5)[0]:
                if self.stopping.is_set():
                    return
                continue
            try:
                chunk = os.read(self.terminal, 65536)
            except OSError:  # the terminal has gone
                return
            if not chunk:
                return
            pending += chunk
            *complete, pending = pending.split(b"\n")
            self.lines.extend(line.decode(errors="replace") for line in complete)

    def text(self):
        return "\n".join(self.lines)

    def spoken(self):
        """Every string Orca has spoken, in order."""
        # Each reads SPEECH OUTPUT: '<the string>' and the voice it was spoken in, as {...} or [{...}].
        spoken = (SPOKEN.search(line) for line in list(self.lines))
        return [found.group(1) for found in spoken if found]

    def says(self, words, since):
        """Waits until Orca has spoken words, after the first since strings it spoke; gives what it said."""
        try:
            return wait_for(f"Orca says {words!r}",
                            lambda: next((s for s in self.spoken()[since:] if words in s), None), limit=40)
        except WalkFailed:
            raise WalkFailed(f"Orca never says {words!r}; it said {self.spoken()[since:]}")

    def stop(self):
        end(self.process)
        self.stopping.set()
        os.close(self.log)  # the terminal ends, and the reading with it
        self.reading.join()
        os.close(self.terminal)


def listen(program, reader, orca):
    walk.describe = reader.describe
    main_window = wait_for("the main window shows", lambda: walk.window_id(program.pid, "^" + MAIN_CAPTION))
    wait_for("the program is on the accessibility bus", reader.application)
    wait_for("a window of the program is active", reader.active_window_name)
    if reader.active_window_name() != PLAYLIST:
        press("F6")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the list has the focus")
    walk.choose_command(reader, "搜索电视剧")
    wait_for("the input box opens", lambda: reader.active_window_name() == "搜索")
    subprocess.run(["xdotool", "type", "--delay", "60", "24"], check=True)
    press("Return")
    wait_for("the search fills the list", lambda: reader.playlist().queryTable().nRows >= 24, limit=30)
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "after the search the list has the focus")

    before = len(orca.spoken())
    press("Down", "Return")
    wait_for("the first episode plays", lambda: xdotool("getwindowname", main_window) == "24小时 第1集")
    check(orca.says(LOADING, before), "Orca says that the episode loads")
    check(orca.says(PLAYING + "24小时 第1集", before), "Orca says that the episode plays")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the focus stayed in the list")

    program.stdin.write(b"stop the site\n")
    program.stdin.flush()
    wait_for("the site is stopped", lambda: walk.read_line(program) == "site stopped", limit=30)
    before = len(orca.spoken())
    press("Down", "Return")
    said = orca.says(CANNOT_CONNECT, before)
    check(said, f"Orca says why the second episode cannot be played ({said!r})")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "the focus is still in the list")

    # The main window with no control focused, and the player: each is said as what it is, where an empty panel and
    # a scroll pane told the user nothing.
    before = len(orca.spoken())
    press("F6")
    check(orca.says(MAIN_WINDOW_HINT, before), "in the main window Orca says where the keys lead")
    before = len(orca.spoken())
    press("Tab")
    said = orca.says("24小时 第2集", before)
    check("embedded" in said, f"in the player Orca names it after the episode, as an embedded component ({said!r})")
    vague = [s for s in orca.spoken() if re.search(r"\b(panel|scroll pane)\b", s)]
    check(not vague, f"Orca never says an empty panel or a scroll pane ({vague})")

    # F10 in the main window, which has no menu, opens the playlist's, and the Esc that backs out of it leaves the
    # user in the list, not out of the program.
    press("F6", "F6")
    walk.expect_focus(reader, MAIN_CAPTION_NOW, None, "F6 leads from the player to the list and back")
    before = len(orca.spoken())
    press("F10")
    check(orca.says(walk.FIRST_COMMAND, before), "F10 in the main window opens the playlist's menu")
    press("Escape")
    walk.expect_focus(reader, PLAYLIST, ("table", PLAYLIST), "Esc closes the menu, and the list has the focus")
    check(program.poll() is None, "the program goes on")


def listen_with_orca(program, reader, sound):
    work = tempfile.mkdtemp()
    speech = orca = None
    try:
        speech = SpeechServer(work, sound)
        orca = ScreenReader(work, speech)
        listen(program, reader, orca)
        # The toolkit's lists answered a reader's questions for their headers with nothing, which the desktop's
        # accessibility bridge then freed: a critical warning at every move in the list.
        criticals = [line for line in program.errors() if "CRITICAL" in line]
        check(not criticals, f"the program warns of nothing critical ({criticals[:3]})")
    finally:
        if orca is not None:
            orca.stop()
        if speech is not None:
            speech.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(watching.run_with_sound(listen_with_orca, "Orca tells what the player shows, with the focus in the list",
                                     talks=True))
