#!/usr/bin/python3
"""Episodes made by real tools, played in the program and, in the same run, in mpv and in WebKit's own <video>.

    bench/real_video.sh BUILD_DIR [ROUNDS] [sync]

runs this under openbox on a private 1920x1080 display with a session bus of its own; it starts a sound server of
its own (a null sink). The episodes are made first, 30 s of ffmpeg's testsrc2 picture (640x360, 25 frames a second)
with a 440 Hz tone:

- frames:  the video in a movie's own frames (ffmpeg's SWF output: Sorenson H.263 and MP3);
- h263:    a NetStream player (ActionScript compiled with haxe) streaming an FLV of Sorenson H.263 and MP3;
- h264:    the same player streaming an FLV of H.264 and AAC;
- mp4:     the same player streaming an MP4 of H.264 and AAC;
- html5:   a page with a <video> of that MP4, served at the player address, which ends in .swf.

The program plays each from the sample site's playlist, chosen by keys as a user does; mpv plays the MP4 and the
FLVs; a minimal web view (bench/minimal_webview.cpp) plays the html5 page. Each is measured in its window and then
fullscreen (F11 in the program, mpv's --fs, the minimal view's own fullscreen):

- first moving frame: from the key that plays the episode (the program) or the player's start (the others) to the
  first of 8 changes within 0.4 s of a band through the top of the picture, in its time code;
- frames shown a second: over 10 s, how often the picture changes on the X server, read 100 times a second: in a
  window the whole client area, fullscreen a strip down the middle of the screen, which crosses the picture
  wherever the player puts it (every frame of the source differs there);
- sound gaps: over the same 10 s, the 10 ms stretches of the null sink's output without the tone, and the gaps
  they make of 20 ms or more;
- CPU: of the player's whole process tree (the program with its web engine's processes), % of one core.

With "sync" the episodes show a white picture for two frames at the start of each second, and sound a 1 kHz beep
of 80 ms at the same time, over black and silence; each player plays each in its window and fullscreen, and the
script measures, from the screen (read 100 times a second) and the null sink, by how much the picture runs ahead
of the sound: the median over 10 flashes of each beep's start less its flash's, with the least and the most.
The minimal web view also plays a page that flashes and beeps by itself (webaudio: the flash drawn by
requestAnimationFrame, the beep started in Web Audio at the same moment), which is what the engine alone adds to
sound made in a page, as the emulator's is.

BENCH_KINDS="h264 html5" plays only the episodes of those kinds, BENCH_PLAYERS="program mpv" only in those
players; BENCH_CAPTURE_RATE reads the screen that often a second instead of 100; BENCH_THREADS=1 also prints the
CPU of each thread of the player's processes (those of 1 % or more), before the line of its measurement.

Prints one line a measurement: <round> <player> <episode> <window|fullscreen> first=<s> fps=<n> gaps=<n>
gapms=<ms> cpu=<%>, then the medians and the program's ratios to WebKit's own <video>.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))
import watching_test as watching  # noqa: E402  (first: it sets the toolkit's backend for this script)
import keyboard_walk_test as walk  # noqa: E402

SECONDS = 30
SOURCE = ["-f", "lavfi", "-i", f"testsrc2=size=640x360:rate=25:duration={SECONDS}",
          "-f", "lavfi", "-i", f"sine=frequency=440:sample_rate=44100:duration={SECONDS}"]
FLASHES = ["-f", "lavfi", "-i", f"color=c=black:size=640x360:rate=25:duration={SECONDS},"
           "drawbox=color=white:t=fill:enable='lt(mod(n,25),2)'",
           "-f", "lavfi", "-i", f"sine=frequency=1000:sample_rate=44100:duration={SECONDS},"
           "volume=volume=0:enable='gte(mod(t,1),0.08)'"]
SORENSON = ["-c:v", "flv1", "-q:v", "4", "-c:a", "libmp3lame", "-b:a", "96k"]
H264 = ["-c:v", "libx264", "-preset", "veryfast", "-profile:v", "baseline", "-pix_fmt", "yuv420p", "-g", "50",
        "-c:a", "aac", "-b:a", "96k"]
NETSTREAM_PLAYER = """
import flash.Lib;
import flash.display.StageAlign;
import flash.display.StageScaleMode;
import flash.media.Video;
import flash.net.NetConnection;
import flash.net.NetStream;

class Main {
    static function main() {
        Lib.current.stage.scaleMode = StageScaleMode.SHOW_ALL;
        Lib.current.stage.align = StageAlign.TOP_LEFT;
        var connection = new NetConnection();
        connection.connect(null);
        var stream = new NetStream(connection);
        stream.client = {onMetaData: function(data:Dynamic) {}};
        var video = new Video(640, 360);
        video.attachNetStream(stream);
        Lib.current.addChild(video);
        stream.play(haxe.macro.Compiler.getDefine("episode"));
    }
}
"""
VIDEO_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{title}</title>
<style>html, body {{ margin: 0; height: 100%; background: black; overflow: hidden }}
video {{ width: 100%; height: 100%; object-fit: contain }}</style></head>
<body><video src="{video}" autoplay></video></body></html>
"""
SOUND_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>webaudio</title></head>
<body style="margin: 0; height: 100vh; background: black"><script>
const sound = new AudioContext();
let last = -1000;
function frame(now) {
    if (now - last >= 1000) {
        last = now;
        document.body.style.background = "white";
        const beep = sound.createOscillator();
        beep.frequency.value = 1000;
        beep.connect(sound.destination);
        beep.start(sound.currentTime);
        beep.stop(sound.currentTime + 0.08);
        setTimeout(() => { document.body.style.background = "black"; }, 80);
    }
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>
"""
KINDS = os.environ.get("BENCH_KINDS", "frames h263 h264 mp4 html5 webaudio").split()  # those to play
PLAYERS = os.environ.get("BENCH_PLAYERS", "program mpv webkit-video").split()
BAND = 8 / 360  # where the band is read, from the picture's top, as a share of its height: in the time code
THREADS = bool(os.environ.get("BENCH_THREADS"))  # also the CPU of each thread that uses 1 % or more
CAPTURE_RATE = int(os.environ.get("BENCH_CAPTURE_RATE", "100"))


def make_episodes(folder, inputs):
    """One folder an episode kind, as the sample site serves it: v.swf at the player address, and its files; inputs
    are ffmpeg's, of the picture and the sound."""
    def ffmpeg(*arguments):
        subprocess.run(["ffmpeg", "-v", "error", "-y", *inputs, *arguments], check=True)

    def folder_of(kind):
        path = os.path.join(folder, kind)
        os.makedirs(path)
        return path

    ffmpeg(*SORENSON, "-f", "swf", os.path.join(folder_of("frames"), "v.swf"))
    source = os.path.join(folder, "player")
    os.makedirs(source)
    with open(os.path.join(source, "Main.hx"), "w") as file:
        file.write(NETSTREAM_PLAYER)
    for kind, video, codec in (("h263", "episode.flv", SORENSON), ("h264", "episode.flv", H264),
                               ("mp4", "episode.mp4", H264 + ["-movflags", "+faststart"])):
        path = folder_of(kind)
        ffmpeg(*codec, os.path.join(path, video))
        subprocess.run(["haxe", "-cp", source, "-swf", os.path.join(path, "v.swf"), "-swf-version", "10",
                        "-swf-header", "640:360:25:000000", "-main", "Main", "-D", "episode=" + video], check=True)
    path = folder_of("html5")
    shutil.copy(os.path.join(folder, "mp4", "episode.mp4"), path)
    for name in ("v.swf", "page.html"):  # the player address, and the same page for a plain web view's file:// URL
        with open(os.path.join(path, name), "w") as file:
            file.write(VIDEO_PAGE.format(title="html5", video="episode.mp4"))
    with open(os.path.join(folder_of("webaudio"), "page.html"), "w") as file:
        file.write(SOUND_PAGE)


def process_tree(root):
    """The process and its descendants, as they are now."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as file:
                    parents[int(entry)] = int(file.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
    tree = []
    for pid in parents:
        ancestor = pid
        while ancestor > 1 and ancestor != root:
            ancestor = parents.get(ancestor, 0)
        if ancestor == root:
            tree.append(pid)
    return tree


def cpu_seconds(stat):
    """The CPU time, user and system, in a /proc stat line."""
    fields = stat.rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def tree_cpu_seconds(root):
    """The CPU time the process and its descendants have used so far."""
    total = 0.0
    for pid in process_tree(root):
        try:
            with open(f"/proc/{pid}/stat") as file:
                total += cpu_seconds(file.read())
        except OSError:
            continue
    return total


def tree_thread_seconds(root):
    """The CPU time each thread of the process and its descendants has used so far, by process and thread name."""
    seconds = {}
    for pid in process_tree(root):
        try:
            with open(f"/proc/{pid}/comm") as file:
                process = file.read().strip()
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/stat") as file:
                    stat = file.read()
                key = f"{process}/{stat[stat.index('(') + 1:stat.rindex(')')]}"
                seconds[key] = seconds.get(key, 0) + cpu_seconds(stat)
        except OSError:
            continue
    return seconds


def changes_in(region, seconds):
    """The times (s from the first look) at which the region of the screen changed, and how long it was watched: it
    is read CAPTURE_RATE times a second, each look timed by the capture itself."""
    x, y, width, height = region
    capture = subprocess.run(
        ["ffmpeg", "-v", "error", "-f", "x11grab", "-framerate", str(CAPTURE_RATE), "-video_size", f"{width}x{height}",
         "-i", f"{os.environ['DISPLAY']}+{x},{y}", "-t", str(seconds), "-fps_mode", "passthrough", "-f",
         "framemd5", "-"], capture_output=True, text=True, check=True)
    looks = []  # (time in s, hash)
    unit = 1e-6
    for line in capture.stdout.splitlines():
        if found := re.match(r"#tb 0: (\d+)/(\d+)", line):
            unit = int(found.group(1)) / int(found.group(2))
        elif not line.startswith("#"):
            fields = [field.strip() for field in line.split(",")]
            looks.append((int(fields[2]) * unit, fields[-1]))
    if not looks:
        return [], 0
    start = looks[0][0]
    changes = [when - start for (when, now), (_, before) in zip(looks[1:], looks) if now != before]
    return changes, looks[-1][0] - start


def first_moving(changes):
    """The first change followed by 7 more within 0.4 s: the video moves, not a loading display."""
    for index in range(len(changes) - 7):
        if changes[index + 7] - changes[index] <= 0.4:
            return changes[index]
    return None


class Recording:
    """What the null sink plays, from now until stopped."""

    RATE = 22050

    def __init__(self, sound):
        self.process = subprocess.Popen(
            ["parec", f"--server={sound.address}", "--device=recorder.monitor", "--raw", "--format=s16le",
             f"--rate={self.RATE}", "--channels=1", "--latency-msec=20"], stdout=subprocess.PIPE)

    def gaps(self):
        """Stops; the gaps in the tone: their number (20 ms or more) and the time without it, in ms."""
        self.process.terminate()
        samples = self.process.stdout.read()
        self.process.wait()
        values = memoryview(samples[:len(samples) // 2 * 2]).cast("h")
        window = self.RATE // 100
        quiet = [max(abs(v) for v in values[i:i + window]) < 1000 for i in range(0, len(values) - window, window)]
        # The recorder's first and last windows are its own start and end.
        quiet = quiet[5:-5]
        gaps, run = 0, 0
        for silent in quiet + [False]:
            if silent:
                run += 1
            else:
                gaps += run >= 2
                run = 0
        return gaps, 10 * sum(quiet)


def measure(region_of, root, sound, started=None, band_of=None, seconds=10):
    """The figures of the player while it plays: its first moving frame after started, where band_of gives the band
    through its picture, then frames, sound and CPU over the seconds in the region."""
    first = None
    if started is not None:
        capture_started = time.monotonic()
        moving = first_moving(changes_in(band_of(), 8)[0])
        first = None if moving is None else capture_started - started + moving
    recording = Recording(sound)
    before = tree_cpu_seconds(root)
    threads_before = tree_thread_seconds(root) if THREADS else {}
    since = time.monotonic()
    changes, watched = changes_in(region_of(), seconds)
    elapsed = time.monotonic() - since
    cpu = 100 * (tree_cpu_seconds(root) - before) / elapsed
    if THREADS:
        used = {name: 100 * (value - threads_before.get(name, 0)) / elapsed
                for name, value in tree_thread_seconds(root).items()}
        print("  threads: " + ", ".join(f"{name} {value:.0f} %" for name, value in
                                        sorted(used.items(), key=lambda item: -item[1]) if value >= 1), flush=True)
    gaps, gap_ms = recording.gaps()
    return {"first": first, "fps": len(changes) / watched if watched else 0, "gaps": gaps, "gapms": gap_ms, "cpu": cpu}


def onsets(times, levels, quiet):
    """The times at which the level rises above the midpoint between its least and its most after staying below it
    for `quiet` seconds or more."""
    if not levels:
        return []
    middle = (min(levels) + max(levels)) / 2
    found, below_since = [], None
    for when, level in zip(times, levels):
        if level <= middle:
            below_since = when if below_since is None else below_since
        elif below_since is not None:
            if when - below_since >= quiet:
                found.append(when)
            below_since = None
    return found


def picture_ahead(region_of, root, sound, started=None, band_of=None, seconds=10):
    """By how much the picture runs ahead of the sound: the flashes on the screen and the beeps from the null sink,
    read in one ffmpeg, both timed by the same clock (-copyts keeps the capture's wall-clock times)."""
    time.sleep(3)  # past the loading display and the first frames
    x, y, width, height = region_of()
    with tempfile.TemporaryDirectory() as folder:
        picture, sound_levels = os.path.join(folder, "picture"), os.path.join(folder, "sound")
        subprocess.run(
            ["ffmpeg", "-v", "error", "-f", "x11grab", "-framerate", str(CAPTURE_RATE), "-video_size",
             f"{width}x{height}", "-t", str(seconds), "-i", f"{os.environ['DISPLAY']}+{x},{y}", "-f", "pulse",
             "-server", sound.address, "-sample_rate", "22050", "-channels", "1", "-fragment_size", "441",
             "-t", str(seconds), "-i", "recorder.monitor", "-copyts", "-filter_complex",
             f"[0:v]settb=AVTB,scale=32:18,format=yuv420p,signalstats,"
             f"metadata=mode=print:key=lavfi.signalstats.YAVG:file={picture}[v];"
             f"[1:a]asettb=AVTB,asetnsamples=n=110,astats=metadata=1:reset=1,"
             f"ametadata=mode=print:key=lavfi.astats.Overall.RMS_level:file={sound_levels}[a]",
             "-map", "[v]", "-f", "null", "-", "-map", "[a]", "-f", "null", "-"], check=True)

        def read(path):
            times, levels = [], []
            with open(path) as file:
                for line in file:
                    if found := re.search(r"pts:(\d+)", line):
                        times.append(int(found.group(1)) / 1e6)
                    elif "=" in line:
                        value = line.split("=", 1)[1].strip()
                        levels.append(-120.0 if value in ("-inf", "inf", "nan") else float(value))
            return times[:len(levels)], levels

        flashes = onsets(*read(picture), quiet=0.5)
        beeps = onsets(*read(sound_levels), quiet=0.5)
    ahead = [min((beep - flash for beep in beeps), key=abs) for flash in flashes if beeps]
    ahead = [value for value in ahead if abs(value) < 0.5]
    return {"ahead": statistics.median(ahead) if ahead else None, "least": min(ahead, default=None),
            "most": max(ahead, default=None), "pairs": len(ahead)}


def strip_of_screen():
    """Fullscreen: a strip down the middle of the screen, which crosses the picture wherever a player shows it (the
    emulator's own video element shows it inside a frame of its own), through the source's moving bar."""
    width, height = watching.screen_size()
    return width // 2 - 2, 0, 4, height


def client_area(xid):
    """In a window: the whole of its client area, wherever the player shows the picture in it."""
    return watching.geometry(xid)


def band_through(x, y, width, height):
    """A band across the top of the 16:9 picture shown centred in the rectangle, through the time code."""
    shown_height = min(height, width * 9 // 16)
    shown_width = shown_height * 16 // 9
    top = y + (height - shown_height) // 2
    return x + (width - shown_width) // 2, top + int(shown_height * BAND), shown_width, 4


def band_in_player(main):
    """The band through the picture of the program's player, at its place in the main window as designed."""
    x, y, _, _ = watching.geometry(main)
    return band_through(x - 2, y - 2, 485, 343)


def play_in_program(build, episodes, kind, sound, report, figures):
    program = subprocess.Popen([os.path.join(build, "tests", "desktop", "program_on_sample_site"), "--with-sound",
                                "--episode-files", os.path.join(episodes, kind)],
                               env=watching.program_environment(sound), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        main = walk.wait_for("the main window shows", lambda: walk.window_id(program.pid, "^" + walk.MAIN_CAPTION))
        playlist = walk.wait_for("the playlist shows", lambda: walk.window_id(program.pid, "^" + walk.PLAYLIST + "$"))
        time.sleep(2)
        subprocess.run(["xdotool", "windowactivate", "--sync", playlist], check=True)
        walk.press("F10", "Return")
        time.sleep(1)
        subprocess.run(["xdotool", "type", "--delay", "60", "24"], check=True)
        walk.press("Return")
        time.sleep(4)
        walk.press("Down", "Return")
        started = time.monotonic()
        report("window", figures(lambda: client_area(main), program.pid, sound, started, lambda: band_in_player(main)))
        walk.press("F11")
        time.sleep(3)
        report("fullscreen", figures(strip_of_screen, program.pid, sound))
    finally:
        program.kill()
        program.wait()


def play_alone(command, find_window, sound, report, fullscreen_command, figures):
    for mode, arguments in (("window", command), ("fullscreen", fullscreen_command)):
        started = time.monotonic()
        player = subprocess.Popen(arguments, env=dict(os.environ, PULSE_SERVER=sound.address),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            xid = walk.wait_for("the player's window shows", lambda: find_window(player.pid), limit=20)
            region = (lambda: client_area(xid)) if mode == "window" else strip_of_screen
            report(mode, figures(region, player.pid, sound, started, lambda: band_through(*client_area(xid))))
        finally:
            player.kill()
            player.wait()


def window_of(pid, name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", name],
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    sync = len(sys.argv) > 3 and sys.argv[3] == "sync"
    figures, names = (picture_ahead, ("ahead", "least", "most", "pairs")) if sync else \
        (measure, ("first", "fps", "gaps", "gapms", "cpu"))
    episodes = tempfile.mkdtemp(prefix="real-video-")
    sound = None
    rows = []
    try:
        make_episodes(episodes, FLASHES if sync else SOURCE)
        sound = watching.SoundServer()
        for round_number in range(1, rounds + 1):
            def reporter(player, kind):
                def report(mode, measured):
                    rows.append((player, kind, mode, measured))
                    shown = " ".join(f"{name}=" + ("-" if measured[name] is None else f"{measured[name]:.2f}")
                                     for name in names)
                    print(f"{round_number} {player} {kind} {mode} {shown}", flush=True)
                return report

            for kind in ("frames", "h263", "h264", "mp4", "html5"):
                if kind in KINDS and "program" in PLAYERS:
                    play_in_program(build, episodes, kind, sound, reporter("program", kind), figures)
            for kind, file in (("h263", "h263/episode.flv"), ("h264", "h264/episode.flv"), ("mp4", "mp4/episode.mp4")):
                if kind not in KINDS or "mpv" not in PLAYERS:
                    continue
                path = os.path.join(episodes, file)
                mpv = ["mpv", "--no-config", "--vo=x11", "--ao=pulse", "--title=mpv-bench", "--no-osc",
                       "--no-input-default-bindings", "--geometry=640x360"]
                play_alone(mpv + [path], lambda pid: window_of(pid, "mpv-bench"), sound, reporter("mpv", kind),
                           mpv + ["--fs", path], figures)
            webview = os.path.join(build, "bench", "minimal_webview")
            for kind, player in (("html5", "webkit-video"), ("webaudio", "webkit-audio")):
                if kind not in KINDS or "webkit-video" not in PLAYERS or (kind == "webaudio" and not sync):
                    continue
                page = f"file://{episodes}/{kind}/page.html"
                play_alone([webview, page], lambda pid: window_of(pid, "minimal-webview"), sound,
                           reporter(player, kind), [webview, page, "fullscreen"], figures)
    finally:
        if sound is not None:
            sound.stop()
        shutil.rmtree(episodes, ignore_errors=True)

    print("\nmedians:")
    keys = sorted({(player, kind, mode) for player, kind, mode, _ in rows})
    medians = {}
    for key in keys:
        measured = [f for p, k, m, f in rows if (p, k, m) == key]
        medians[key] = {name: statistics.median(values) for name in names
                        if (values := [f[name] for f in measured if f[name] is not None])}
        print(" ".join(key), " ".join(f"{name}={value:.2f}" for name, value in medians[key].items()))
    if sync:
        return 0
    print("\nCPU against WebKit's own <video> of the same page:")
    for mode in ("window", "fullscreen"):
        floor = medians.get(("webkit-video", "html5", mode), {}).get("cpu")
        for key, measured in medians.items():
            if key[0] == "program" and key[2] == mode and floor:
                print(f"program {key[1]} {mode}: {measured['cpu'] / floor:.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
