#!/usr/bin/env python3
"""Runs the launcher and its peers side by side and prints one table.

Each round runs every program of a comparison once, in turn, so a busy
machine slows them alike; a figure is the median over the rounds and a
ratio compares two medians taken in the same run. bench/run lays out the
folders and the display this expects; see there.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
from pathlib import Path

SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "ole32.dll", "oleaut32.dll",
    "comctl32.dll", "windowscodecs.dll", "msvcrt.dll", "advapi32.dll",
    "shell32.dll", "shlwapi.dll", "uxtheme.dll", "version.dll",
}


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--runs", type=int, default=7, help="rounds per comparison")
    parser.add_argument("--work", type=Path, required=True, help="the folder bench/run laid out")
    parser.add_argument("--linux-build", type=Path, required=True)
    parser.add_argument("--windows-build", type=Path, required=True)
    parser.add_argument("--no-chromium", action="store_true", help="leave the browser peer out")
    parser.add_argument("--no-wine", action="store_true", help="leave the Windows build out")
    return parser.parse_args()


class Bench:
    def __init__(self, args):
        self.args = args
        self.watch = str(args.linux_build / "velunara_bench_map_watch")
        self.result_file = args.work / "manual-result"

    def run(self, command, env=None, options=()):
        """One run under the map watcher; its key=value figures."""
        full = [self.watch, *options, "--", *command]
        done = subprocess.run(full, env={**os.environ, **(env or {})}, capture_output=True,
                              text=True, timeout=120, check=False)
        figures = dict(re.findall(r"^(\w+)=([\d.]+)$", done.stdout, re.MULTILINE))
        if done.returncode != 0:
            sys.exit(f"bench: {' '.join(command)} failed:\n{done.stderr[-2000:]}")
        return {key: float(value) for key, value in figures.items()}

    def rounds(self, candidates):
        """Every candidate once per round, the first round a discarded warm-up."""
        results = {name: [] for name in candidates}
        names = list(candidates)
        for round_number in range(self.args.runs + 1):
            shift = round_number % len(names)
            for name in names[shift:] + names[:shift]:
                figures = candidates[name]()
                if round_number > 0:
                    results[name].append(figures)
            print(f"  round {round_number}/{self.args.runs}", file=sys.stderr, end="\r")
        print(file=sys.stderr)
        return results


def median(results, key):
    return statistics.median(figures[key] for figures in results)


def main():
    args = parse_args()
    bench = Bench(args)
    work = args.work
    install = work / "linux" / "Velunara"
    chromium_page = work / "html"
    rows = []

    def row(measure, ours, peer_name, peer, ratio, goal, met):
        rows.append((measure, ours, peer_name, peer, ratio, goal,
                     "" if met is None else "yes" if met else "NO"))

    chromium_profile = work / "chromium-profile"
    chromium = ["chromium", "--no-sandbox", f"--user-data-dir={chromium_profile}",
                "--no-first-run", "--no-default-browser-check", "--window-size=413,407"]
    probe = {
        "GTK_MODULES": str(args.linux_build / "libvelunara_bench_probe.so"),
        "VELUNARA_BENCH_CLICK": "cmdManual",
        "VELUNARA_BENCH_RESULT": str(bench.result_file),
    }
    idle = ("--settle", "1500", "--pss")
    with_manual = ("--wait-file", str(bench.result_file), "--settle", "1500", "--pss")

    print("bench: time to window and idle memory (Linux)", file=sys.stderr)
    window = {
        "ours": lambda: bench.run([str(install / "velunara")], options=idle),
        "bare": lambda: bench.run([str(args.linux_build / "velunara_bench_bare_gtk")], options=idle),
        "buttons": lambda: bench.run([str(args.linux_build / "velunara_bench_bare_gtk"), "--buttons"],
                                     options=idle),
    }
    if not args.no_chromium:
        window["chromium"] = lambda: bench.run(
            [*chromium, f"--app={(chromium_page / 'launcher.html').as_uri()}"], options=idle)
    window = bench.rounds(window)

    print("bench: the manual (Linux)", file=sys.stderr)
    page = install / "Manual" / "index.html"
    manual = {
        "ours": lambda: bench.run([str(install / "velunara")], env=probe, options=with_manual),
        "bare": lambda: bench.run([str(args.linux_build / "velunara_bench_bare_webkit"), str(page)],
                                  env=probe, options=with_manual),
    }
    if not args.no_chromium:
        second_window = " ".join([*chromium, f"--app={(chromium_page / 'Manual' / 'index.html').as_uri()}",
                                  ">/dev/null 2>&1"])
        manual["chromium"] = lambda: bench.run(
            [*chromium, f"--app={(chromium_page / 'launcher.html').as_uri()}"],
            options=("--after-map", second_window, "--settle", "2500", "--pss"))
    manual = bench.rounds(manual)

    print("bench: starting the game (Linux)", file=sys.stderr)
    start = work / "start"
    press_start = ("--after-map", "xdotool search --onlyvisible --name '^Velunara$' "
                   "windowfocus --sync key Return", "--until-unmapped")
    start_game = bench.rounds({
        "native": lambda: bench.run([str(start / "native" / "velunara")], options=press_start),
        "wine": lambda: bench.run([str(start / "wine" / "velunara")], options=press_start,
                                  env={"PATH": f"{start / 'bin'}:{os.environ['PATH']}"}),
    })

    wine = None
    if not args.no_wine:
        print("bench: time to window (Windows build under Wine)", file=sys.stderr)
        folder = work / "windows"
        wine = bench.rounds({
            "ours": lambda: bench.run(["wine", str(folder / "Velunara.exe")]),
            "bare": lambda: bench.run(["wine", str(folder / "velunara_bench_bare_win32.exe")]),
            "buttons": lambda: bench.run(["wine", str(folder / "velunara_bench_bare_win32.exe"),
                                          "--buttons"]),
        })

    ms = lambda value: f"{value:.0f} ms"
    mib = lambda kib: f"{kib / 1024:.1f} MiB"

    def compare(measure, results, peer, peer_name, key, unit, goal="", meets=None):
        """One row: our median against a peer's from the same rounds; `meets`
        tells from the ratio whether the goal is met."""
        ours, theirs = median(results["ours"], key), median(results[peer], key)
        ratio = ours / theirs
        row(measure, unit(ours), peer_name, unit(theirs), f"{ratio:.2f}x", goal,
            None if meets is None else meets(ratio))

    compare("Time to window, Linux", window, "bare", "bare GTK window", "map_ms", ms,
            "<= 1.15x", lambda ratio: ratio <= 1.15)
    compare("Time to window, Linux", window, "buttons", "same, with the 4 buttons", "map_ms", ms,
            "(context)")
    if "chromium" in window:
        ours, peer = median(window["ours"], "map_ms"), median(window["chromium"], "map_ms")
        row("Time to window, Linux", ms(ours), "Chromium app page", ms(peer),
            f"{peer / ours:.1f}x faster", ">= 5x faster", peer / ours >= 5)
    if wine:
        compare("Time to window, Windows (Wine)", wine, "bare", "bare Win32 window", "map_ms", ms,
                "<= 1.15x", lambda ratio: ratio <= 1.15)
        compare("Time to window, Windows (Wine)", wine, "buttons", "same, with the 4 buttons",
                "map_ms", ms, "(context)")

    compare("Memory (PSS), idle", window, "bare", "bare GTK window", "pss_kib", mib, "<= 1.25x",
            lambda ratio: ratio <= 1.25)
    compare("Memory (PSS), idle", window, "buttons", "same, with the 4 buttons", "pss_kib", mib,
            "(context)")
    if "chromium" in window:
        compare("Memory (PSS), idle", window, "chromium", "Chromium app page", "pss_kib", mib,
                "< 0.20x", lambda ratio: ratio < 0.2)

    compare("Memory (PSS), manual open", manual, "bare", "bare WebKit window", "pss_kib", mib)
    if "chromium" in manual:
        compare("Memory (PSS), manual open", manual, "chromium", "Chromium, page + manual",
                "pss_kib", mib)
    compare("Manual: click to page loaded", manual, "bare", "bare WebKit window", "result", ms,
            "<= 1.2x", lambda ratio: ratio <= 1.2)

    # From the key that starts the game until the launcher's window leaves
    # the screen: at once for a native game, and as soon as Wine runs (not
    # when it is under way) for a Windows one.
    row("Start game: key to window gone, native game",
        ms(median(start_game["native"], "gone_ms")), "", "", "", "", None)
    row("Start game: key to window gone, Windows game (Wine)",
        ms(median(start_game["wine"], "gone_ms")), "", "", "", "", None)

    dlls = []
    exe = args.windows_build / "Velunara.exe"
    if exe.exists():
        size = exe.stat().st_size
        row("Size, Velunara.exe", f"{size:,} B", "", "", "", "< 1 MiB", size < 1 << 20)
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], capture_output=True,
                              text=True, check=True).stdout
        dlls = sorted({name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)})
        foreign = [name for name in dlls if name not in SYSTEM_DLLS]
        row("Imports, Velunara.exe", f"{len(dlls)} DLLs", "", "", "",
            "system DLLs only", not foreign)
    linux_exe = args.linux_build / "velunara"
    row("Size, Linux velunara", f"{linux_exe.stat().st_size:,} B", "", "", "", "", None)

    processes = lambda results: f"{median(results, 'processes'):.0f}"
    print()
    print(f"Velunara benchmarks: medians of {args.runs} rounds; ratios within one run")
    header = ("Measure", "Velunara", "Peer", "Peer's", "Ratio", "Goal", "Met")
    widths = [max(len(str(line[i])) for line in [header, *rows]) for i in range(len(header))]
    for line in [header, *rows]:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(line, widths)).rstrip())
    print()
    print(f"Processes with the manual open: ours {processes(manual['ours'])}, "
          f"bare WebKit {processes(manual['bare'])}"
          + (f", Chromium {processes(manual['chromium'])}" if "chromium" in manual else ""))
    if dlls:
        print("Windows imports: " + ", ".join(dlls))


if __name__ == "__main__":
    main()
