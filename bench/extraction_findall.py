#!/usr/bin/env python3
"""Python's re.findall on the pages of extraction_bench, for comparison.

    build-regex/bench/extraction_bench --write-pages=/tmp/pages
    python3 bench/extraction_findall.py /tmp/pages

Each page is decoded from GB18030 (the conversion ExtractAll also does) and searched with the same pattern,
left + "(.*?)" + right, ignoring case. A run that is still going after the time limit is stopped and
reported as such.
"""

import multiprocessing
import pathlib
import re
import sys
import time

PAIRS = {
    "links": ("\t\t\t    <li><a href='", "' site='youku' _log_cate=\""),
    "detail": ('<div class="extend"><a href="', '" target="_blank">详情</a></div>'),
    "ids": ('\t\t\t<li><a href="http://v.youku.com/v_show/id_', '.html" title="'),
    "titles": ('.html" title="', '" charset="'),
}
TIME_LIMIT = 60.0


def measure(path, pair, result):
    data = path.read_bytes()
    left, right = PAIRS[pair]
    pattern = re.compile(left + "(.*?)" + right, re.IGNORECASE)
    runs = 0
    found = 0
    start = time.perf_counter()
    while True:
        found = len(pattern.findall(data.decode("gb18030")))
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed > 0.5 or runs >= 200:
            break
    result.put((elapsed / runs, found, len(data)))


def main():
    directory = pathlib.Path(sys.argv[1])
    print(f"{'page/pair':32} {'ms':>10} {'MB/s':>8} {'found':>6}")
    for path in sorted(directory.glob("*.txt")):
        page, pair = path.stem.rsplit("-", 1)
        result = multiprocessing.Queue()
        worker = multiprocessing.Process(target=measure, args=(path, pair, result))
        worker.start()
        worker.join(TIME_LIMIT)
        if worker.is_alive():
            worker.terminate()
            print(f"{page + '/' + pair:32} {'>' + str(int(TIME_LIMIT * 1000)):>10} {'-':>8} {'-':>6}")
            continue
        seconds, found, size = result.get()
        print(f"{page + '/' + pair:32} {seconds * 1000:10.2f} {size / seconds / 2**20:8.1f} {found:6}")


if __name__ == "__main__":
    main()
