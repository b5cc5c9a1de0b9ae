#!/usr/bin/env python3
"""How fast the designer starts and runs its batch actions, against a bare
interpreter's start measured in the same run.

    cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel
    bench/startup.py [BUILD]    (BUILD: the optimised build folder, "build-rel")

Every figure is the median of several runs. Targets:
  --help                          at most 2 x  python3 -S -c pass
  --generate, 1,000 items         at most 2 x  python3 -S -c pass, 40 MiB peak
  --generate, first start         a new user's first run (no gallery yet) at
                                  most 0.3 s longer than a later run
  --generate, 100,000 items       at most 0.2 s, 60 MiB peak (on an idle machine)
  --generate, 1,000,000 items     at most 300 MiB peak
  generation, open and save       time per item at 100,000 items within
                                  1.5 x the time per item at 1,000 items
                                  (the Google benchmarks under bench/)
Exits with 1 when a target is missed.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 11
BARE = [sys.executable, "-S", "-c", "pass"]
MIB = 1024 * 1024


def run_once(argv, env):
    """Wall time in seconds and peak resident memory in bytes of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    errors = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit("%s failed (%d):\n%s" % (" ".join(argv), proc.returncode, errors))
    return elapsed, usage.ru_maxrss * 1024


def measure(argv, env, runs=RUNS):
    """Median time and median peak memory over `runs` runs, after one warm-up,
    and the median time of the bare interpreter's start, run in turn with
    them so that both see the same load of the machine."""
    run_once(argv, env)
    samples = []
    bare = []
    for _ in range(runs):
        bare.append(run_once(BARE, env)[0])
        samples.append(run_once(argv, env))
    return (statistics.median(s[0] for s in samples), statistics.median(s[1] for s in samples),
            statistics.median(bare))


def measure_first_start(argv, env, work, runs=RUNS):
    """Median time of a first start (each run with a data folder of its own,
    so that the gallery is made afresh) and of a later start in the same
    folder, run in turn."""
    first = []
    later = []
    for n in range(runs):
        fresh = dict(env, XDG_DATA_HOME=os.path.join(work, "first-data-%d" % n))
        first.append(run_once(argv, fresh)[0])
        later.append(run_once(argv, fresh)[0])
    return statistics.median(first), statistics.median(later)


def per_item_times(program, names):
    """Time per item of each benchmark in `names`, by item count."""
    out = subprocess.run([program, "--benchmark_filter=^(%s)/" % "|".join(names), "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name, count = b["run_name"].split("/")[:2]
        result.setdefault(name, {})[int(count)] = 1.0 / b["items_per_second"]
    return result


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-rel")
    velliard = os.path.join(build, "bin", "Velliard")
    make_menu = os.path.join(build, "bench", "make_bench_menu")
    for path in (velliard, make_menu):
        if not os.access(path, os.X_OK):
            sys.exit("%s is missing: build the optimised configuration first" % path)

    failures = []

    def check(what, ok, text):
        print("%-34s %s  %s" % (what, text, "ok" if ok else "MISSED"))
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory(prefix="velliard-bench-") as work:
        # A fresh user: no settings, no gallery of an earlier run.
        env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"))
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        handover = os.path.join(work, "handover.ini")
        with open(handover, "w", newline="") as f:
            f.write("[Output]\r\nOutputDir=%s\r\nOutputName=index.htm\r\n" % os.path.join(work, "site"))
        menus = {}
        for count in (1000, 100000, 1000000):
            menus[count] = os.path.join(work, "menu%d.tws" % count)
            subprocess.run([make_menu, str(count), menus[count]], check=True, env=env)

        help_time, _, bare = measure([velliard, "--help"], env)
        print("%-34s %7.1f ms" % ("python3 -S -c pass", bare * 1000))
        check("--help", help_time <= 2 * bare, "%7.1f ms = %4.2f x" % (help_time * 1000, help_time / bare))
        generate = [velliard, "--generate", "--ini=" + handover]
        small, small_peak, bare = measure(generate + [menus[1000]], env)
        check("--generate, 1,000 items", small <= 2 * bare,
              "%7.1f ms = %4.2f x (bare start %.1f ms)" % (small * 1000, small / bare, bare * 1000))
        check("--generate, 1,000 items, peak", small_peak <= 40 * MIB, "%7.1f MiB" % (small_peak / MIB))
        first, later = measure_first_start(generate + [menus[1000]], env, work, runs=5)
        check("--generate, first start", first - later <= 0.3,
              "%7.1f ms, %.1f ms more than later" % (first * 1000, (first - later) * 1000))
        large, large_peak, _ = measure(generate + [menus[100000]], env, runs=5)
        check("--generate, 100,000 items", large <= 0.2 and large_peak <= 60 * MIB,
              "%7.1f ms, %.1f MiB peak" % (large * 1000, large_peak / MIB))
        huge, huge_peak, _ = measure(generate + [menus[1000000]], env, runs=3)
        check("--generate, 1,000,000 items", huge_peak <= 300 * MIB,
              "%7.1f ms, %.1f MiB peak" % (huge * 1000, huge_peak / MIB))

    benches = [("menugeneration_bench", ["BM_GenerateDropDownMenu"]),
               ("menufile_bench", ["BM_OpenMenu", "BM_SaveMenu"])]
    for program, names in benches:
        path = os.path.join(build, "bench", program)
        if not os.access(path, os.X_OK):
            sys.exit("%s is missing: build with VELLIARD_BENCHMARKS=ON" % path)
        for name, times in sorted(per_item_times(path, names).items()):
            ratio = times[100000] / times[1000]
            check(name + ", per item", ratio <= 1.5, "%7.2f us -> %.2f us = %4.2f x" %
                  (times[1000] * 1e6, times[100000] * 1e6, ratio))

    if failures:
        print("missed: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
