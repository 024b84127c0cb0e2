#!/usr/bin/python3
"""Whole-process XLIFF reading: `velmora-cli xliff info FILE --json` against
libxml2 (through lxml) parsing the same file into its tree, in alternating
runs (A B A B ...), so a machine whose speed drifts colours both alike.

    bench/xliff_process_compare.py [--build build] [--runs 10] [--units 236000] [--file F]

Without --file, the file is written from the corpus pairs with
bench/corpus_xliff.py (236,000 units, about 49 MB). Prints, for each program,
the median wall time, CPU time and peak resident memory (the process's own, as
the kernel accounts it), the median of the per-pair wall-time ratios, and peak
memory against the file's size. The in-process benchmark is xliff_bench.

With LUMO_BENCH_SMALL=1 (bench/bench_size.h) the defaults are 300 units and
one run of each. A run that fails, or a count of units that is not the
file's, ends the comparison with exit code 1.

Runs with Debian's python3 and python3-lxml (scripts/bootstrap installs them).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
LXML_PARSE = "import sys, lxml.etree as e; e.parse(sys.argv[1])"
SMALL = os.environ.get("LUMO_BENCH_SMALL", "") not in ("", "0")


def run(argv):
    """One run of argv, output thrown away: (wall s, cpu s, peak KiB, exit code)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, proc.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--runs", type=int, default=1 if SMALL else 10)
    parser.add_argument("--units", type=int, default=300 if SMALL else 236000)
    parser.add_argument("--file")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        path = args.file
        if not path:
            path = os.path.join(work, "big.xlf")
            subprocess.run([sys.executable, os.path.join(HERE, "corpus_xliff.py"),
                            os.path.join(REPO, "tests", "data", "corpus", "pairs.tsv"), path,
                            "--units", str(args.units)], check=True)
        size = os.path.getsize(path)
        ours = [os.path.join(args.build, "src", "cli", "velmora-cli"), "--data-dir", os.path.join(work, "data"),
                "xliff", "info", path, "--json"]
        theirs = [sys.executable, "-c", LXML_PARSE, path]
        def measured(argv):
            result = run(argv)
            if result[3] != 0:
                sys.exit("failed: " + " ".join(argv))
            return result

        for argv in (ours, theirs):  # warm-up
            measured(argv)
        # What velmora-cli read, against what was written.
        info = json.loads(subprocess.run(ours, check=True, capture_output=True).stdout)
        if not args.file and info["segments"] != args.units:
            sys.exit(f"velmora-cli read {info['segments']} of {args.units} units")
        a, b = [], []
        for _ in range(args.runs):
            a.append(measured(ours))
            b.append(measured(theirs))

    print(f"file: {size / 1e6:.1f} MB, {args.runs} paired runs, medians")
    for name, runs in (("velmora-cli xliff info --json", a), ("lxml parse", b)):
        wall = statistics.median(r[0] for r in runs)
        cpu = statistics.median(r[1] for r in runs)
        peak = statistics.median(r[2] for r in runs) * 1024
        print(f"  {name:30} wall {wall:.3f} s  cpu {cpu:.3f} s  peak {peak / 1e6:.0f} MB ({peak / size:.1f}x the file)")
    ratios = [x[0] / y[0] for x, y in zip(a, b)]
    print(f"  wall-time ratio velmora-cli / lxml: median {statistics.median(ratios):.2f} "
          f"(min {min(ratios):.2f}, max {max(ratios):.2f})")


if __name__ == "__main__":
    main()
